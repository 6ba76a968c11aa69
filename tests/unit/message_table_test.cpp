// The eyes window's message table: every message and command it names reaches
// one handler, every command of the context menu has one, and the look commands
// apply their looks.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "app/resources.h"
#include "eyes/eyesdlg.h"
#include "eyes/looks.h"
#include "res/resource.h"
#include "tests/support/sim_eyes.h"

namespace {

void CollectCommands(const std::vector<CMenuTemplateItem>& items, std::vector<UINT>& ids) {
    for (const CMenuTemplateItem& item : items) {
        if (item.kind == CMenuTemplateItem::Kind::Command) ids.push_back(item.id);
        CollectCommands(item.children, ids);
    }
}

const CMsgMapEntry* EntryFor(UINT message, UINT id) {
    for (const CMsgMapEntry& e : CEyesDlg::s_messageMap.entries)
        if (e.message == message && e.id == id) return &e;
    return nullptr;
}

// The first entry that matches handles a message: a second entry for the same
// message or command would never run.
TEST(EyesMessageTable, NoEntryHidesAnother) {
    std::set<std::pair<UINT, UINT>> seen;
    for (const CMsgMapEntry& e : CEyesDlg::s_messageMap.entries)
        EXPECT_TRUE(seen.insert({e.message, e.id}).second) << e.name << " comes twice";
}

TEST(EyesMessageTable, EveryCommandOfTheMenuHasAnEntry) {
    std::vector<UINT> ids;
    CollectCommands(ProgramResources().Menu(IDR_CONTEXTMENU)->bar, ids);
    ASSERT_FALSE(ids.empty());
    for (UINT id : ids) EXPECT_NE(EntryFor(WM_COMMAND, id), nullptr) << "command " << id;
}

TEST(EyesMessageTable, EachLooksCommandsApplyIt) {
    SimEyes eyes;
    eyes.InEyes([](CEyesDlg& d) {
        for (const CLook& look : kLooks) {
            for (UINT id : {look.idEnglish, look.idJapanese}) {
                d.ApplyAppearance(look.look == PinkSnow ? StarryNight : PinkSnow);
                d.SendMessage(WM_COMMAND, id);
                EXPECT_EQ(d.State().m_nAppearance, look.look) << look.name << ", command " << id;
            }
        }
    });
}

TEST(EyesMessageTable, FallsBackToTheDialogsTable) {
    EXPECT_EQ(CEyesDlg::s_messageMap.base, &CDialog::s_messageMap);
}

}  // namespace
