// Menu 141 as data, and the marks ShowContextMenu puts on each fresh copy.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/resources.h"
#include "eyes/looks.h"
#include "platform/framework/api.h"
#include "platform/framework/messages.h"
#include "platform/framework/resources.h"
#include "res/resource.h"
#include "tests/support/sim_eyes.h"

namespace {

using Kind = CMenuTemplateItem::Kind;

// The texts as UTF-8 bytes, written out so that the comparison does not depend
// on how this file or the resource file is read by the compiler.
struct Row {
    // One kind serves both languages, so a row that is a command in English must be a command in
    // Japanese too. Popup and separator rows carry 0 for both ids.
    Kind kind;
    const char* english;
    UINT englishId;
    const char* japanese;
    UINT japaneseId;
};

// Rows are compared by index, so their order is part of the test. Row 1 must stay the Appearance
// popup, because the template test looks for the looks under rows[1].
const Row kRows[] = {
    // タスクリスト表示
    {Kind::Command, "Show Task List", ID_TASKLIST,
     "\xE3\x82\xBF\xE3\x82\xB9\xE3\x82\xAF\xE3\x83\xAA\xE3\x82\xB9\xE3\x83\x88\xE8\xA1\xA8\xE7\xA4\xBA",
     ID_TASKLIST_JP},
    // アピアランス
    {Kind::Popup, "Appearance", 0, "\xE3\x82\xA2\xE3\x83\x94\xE3\x82\xA2\xE3\x83\xA9\xE3\x83\xB3\xE3\x82\xB9",
     0},
    {Kind::Separator, "", 0, "", 0},
    // アクティブウィンドウへ移動
    {Kind::Command, "On the actvie window", ID_GOACTIVE,
     "\xE3\x82\xA2\xE3\x82\xAF\xE3\x83\x86\xE3\x82\xA3\xE3\x83\x96\xE3\x82\xA6\xE3\x82\xA3"
     "\xE3\x83\xB3\xE3\x83\x89\xE3\x82\xA6\xE3\x81\xB8\xE7\xA7\xBB\xE5\x8B\x95",
     ID_GOACTIVE_JP},
    // 常に手前に表示
    {Kind::Command, "Always on top", ID_TOPMOST,
     "\xE5\xB8\xB8\xE3\x81\xAB\xE6\x89\x8B\xE5\x89\x8D\xE3\x81\xAB\xE8\xA1\xA8\xE7\xA4\xBA", ID_TOPMOST_JP},
    {Kind::Separator, "", 0, "", 0},
    // Peepkinについて ...
    {Kind::Command, "About Peepkin ...", ID_ABOUT,
     "Peepkin\xE3\x81\xAB\xE3\x81\xA4\xE3\x81\x84\xE3\x81\xA6 ...", ID_ABOUT_JP},
    {Kind::Separator, "", 0, "", 0},
    // 終了
    {Kind::Command, "Quit", ID_QUIT, "\xE7\xB5\x82\xE4\xBA\x86", ID_QUIT_JP},
};

// The doubled ampersand is the stored text: in a Windows menu a single one would mark the next
// character as the shortcut key.
const Row kLookRows[] = {
    // モノクロ
    {Kind::Command, "Monochrome", ID_LOOK_MONOCHROME, "\xE3\x83\xA2\xE3\x83\x8E\xE3\x82\xAF\xE3\x83\xAD",
     ID_LOOK_MONOCHROME_JP},
    // ピンク && スノー
    {Kind::Command, "Pink && Snow", ID_LOOK_PINKSNOW,
     "\xE3\x83\x94\xE3\x83\xB3\xE3\x82\xAF && \xE3\x82\xB9\xE3\x83\x8E\xE3\x83\xBC", ID_LOOK_PINKSNOW_JP},
    // サーモンピンク
    {Kind::Command, "Salmon Pink", ID_LOOK_SALMONPINK,
     "\xE3\x82\xB5\xE3\x83\xBC\xE3\x83\xA2\xE3\x83\xB3\xE3\x83\x94\xE3\x83\xB3\xE3\x82\xAF",
     ID_LOOK_SALMONPINK_JP},
    // 星
    {Kind::Command, "Star", ID_LOOK_STAR, "\xE6\x98\x9F", ID_LOOK_STAR_JP},
    // 星空
    {Kind::Command, "Starry Night", ID_LOOK_STARRYNIGHT, "\xE6\x98\x9F\xE7\xA9\xBA", ID_LOOK_STARRYNIGHT_JP},
};

// A wrong count ends only this function, not the calling test, so a caller that indexes the items
// afterwards must check the size itself.
void ExpectRows(const std::vector<CMenuTemplateItem>& items, const Row* rows, size_t count, bool japanese) {
    ASSERT_EQ(items.size(), count);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(items[i].kind, rows[i].kind);
        EXPECT_EQ(items[i].text, japanese ? rows[i].japanese : rows[i].english);
        EXPECT_EQ(items[i].id, japanese ? rows[i].japaneseId : rows[i].englishId);
        // A popup's children are left to the caller, which compares them with their own table.
        if (rows[i].kind != Kind::Popup) {
            EXPECT_TRUE(items[i].children.empty());
        }
    }
}

// Strict UTF-8: no stray continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        // Plain char may be signed; without the cast a byte such as 0xE6 could be negative and
        // miss the range tests below.
        const auto c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes after the lead byte, and cp gathers the code
        // point's bits.
        size_t n = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII. So
        // "\xC0\xAF" fails at its first byte, and the overlong test below needs no case for n ==
        // 1.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // i + n is the index of the last byte needed. For "\xE6\x98", i = 0 and n = 2 with size 2,
        // so the cut sequence is refused before s[2] is read.
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits. E6 98 9F gives 0x6, then 0x198, then 0x661F.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The lead byte alone cannot rule these out: E0 and F0 can still begin overlong forms, and
        // F4 can still pass 0x10FFFF.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF) return false;
        // ED A0 80 decodes to 0xD800, the first surrogate, though its bytes are otherwise well
        // formed.
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        i += n + 1;
    }
    return true;
}

// Walks depth first, parent before children, and appends to out without clearing it. Separators
// add their empty texts, which pass the UTF-8 check.
void CollectTexts(const std::vector<CMenuTemplateItem>& items, std::vector<std::string>& out) {
    for (const CMenuTemplateItem& item : items) {
        out.push_back(item.text);
        CollectTexts(item.children, out);
    }
}

// Duplicates are kept, so that comparing the vector's size with a set's size reveals a repeated
// id.
void CollectIds(const std::vector<CMenuTemplateItem>& items, std::vector<UINT>& out) {
    for (const CMenuTemplateItem& item : items) {
        if (item.kind == Kind::Command) out.push_back(item.id);
        CollectIds(item.children, out);
    }
}

TEST(MenuTemplate, TwoPopupsWithEveryRowTextAndId) {
    const CMenuTemplate* menu = ProgramResources().Menu(IDR_CONTEXTMENU);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->bar.size(), 2u);
    EXPECT_EQ(menu->bar[0].kind, Kind::Popup);
    EXPECT_EQ(menu->bar[0].text, "dum");
    EXPECT_EQ(menu->bar[1].kind, Kind::Popup);
    EXPECT_EQ(menu->bar[1].text, "dum2");
    for (bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "Japanese" : "English");
        // The first popup of the bar holds the English rows and the second the Japanese ones.
        const auto& rows = menu->bar[japanese ? 1 : 0].children;
        ExpectRows(rows, kRows, std::size(kRows), japanese);
        // Guards rows[1] below, since a failed count in ExpectRows does not stop this test.
        ASSERT_GE(rows.size(), 2u);
        ExpectRows(rows[1].children, kLookRows, std::size(kLookRows), japanese);
    }

    std::vector<UINT> ids;
    CollectIds(menu->bar, ids);
    // Five commands in kRows and five in kLookRows make 10 for each language, 20 for both.
    EXPECT_EQ(ids.size(), 20u);
    EXPECT_EQ(std::set<UINT>(ids.begin(), ids.end()).size(), 20u) << "every command id is distinct";
    EXPECT_EQ(ProgramResources().Menu(IDR_CONTEXTMENU + 1), nullptr);
}

TEST(ResourceTexts, AreValidUtf8) {
    EXPECT_TRUE(IsValidUtf8("\xE6\x98\x9F"));
    // In order: a cut sequence, a lone continuation byte, an overlong form, a surrogate, a text
    // starting mid-character, and a whole character followed by a cut one.
    for (const char* bad : {"\xE6\x98", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\x82\xBF", "\xE3\x82\xBF\xE3"})
        EXPECT_FALSE(IsValidUtf8(bad)) << "the check itself";

    std::vector<std::string> texts;
    CollectTexts(ProgramResources().Menu(IDR_CONTEXTMENU)->bar, texts);
    for (int id : {IDD_EYES, IDD_ABOUT}) {
        const CDialogTemplate* dlg = ProgramResources().Dialog(id);
        ASSERT_NE(dlg, nullptr);
        texts.push_back(dlg->caption);
        texts.push_back(dlg->fontName);
        for (const CStaticTextTemplate& t : dlg->texts) texts.push_back(t.text);
    }
    texts.push_back(ProgramResources().String(IDS_EYES_TITLE));
    for (const std::string& t : texts) EXPECT_TRUE(IsValidUtf8(t)) << t;
}

// The ids of one language's items that ShowContextMenu marks; the looks' are in kLooks.
struct LanguageIds {
    UINT topMost;
    UINT goActive;
};
constexpr LanguageIds kEnglishIds{ID_TOPMOST, ID_GOACTIVE};
constexpr LanguageIds kJapaneseIds{ID_TOPMOST_JP, ID_GOACTIVE_JP};

// Marks are taken from items of any kind, while ids takes commands only, so a stray mark on a
// popup or separator also upsets the comparison. The sets are added to, not cleared.
void CollectMarks(const std::vector<CMenuItem>& items, std::set<UINT>& ids, std::set<UINT>& checked,
                  std::set<UINT>& grayed) {
    for (const CMenuItem& item : items) {
        if (item.kind == Kind::Command) ids.insert(item.id);
        if (item.bChecked) checked.insert(item.id);
        if (item.bGrayed) grayed.insert(item.id);
        CollectMarks(item.children, ids, checked, grayed);
    }
}

// Opens the menu as a right-click does: the context-menu message through the queue.
void OpenMenu(SimEyes& eyes, CPoint at) {
    eyes.InEyes([&](CEyesDlg& d) {
        ::PostMessage(d.m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(d.m_hWnd),
                      MakePointParam(at.x, at.y));
    });
}

// Every combination, one program: the marks of one showing must not leak into
// the next, since each showing starts from a fresh copy of the template.
TEST(ContextMenu, MarksAndGreyingFollowTheStateAtEachShowing) {
    SimEyes eyes;
    for (int32_t japanese : {0, 1}) {
        for (int32_t topMost : {0, 1}) {
            for (int32_t goActive : {0, 1}) {
                for (int32_t look = 0; look < kLookCount; ++look) {
                    SCOPED_TRACE("japanese=" + std::to_string(japanese) +
                                 " topmost=" + std::to_string(topMost) +
                                 " goactive=" + std::to_string(goActive) + " look=" + std::to_string(look));
                    eyes.InEyes([&](CEyesDlg& d) {
                        // Through the window's own commands and keys; the mode first,
                        // since switching it on also puts the eyes on top.
                        if (d.State().m_bGoActive != goActive) d.ToggleGoActive();
                        // The state is read again here because the mode switch above may have
                        // changed it. For goActive = 1 and topMost = 0, switching the mode on sets
                        // topmost, and this toggle takes it off again.
                        if (d.State().m_bTopMost != topMost) d.ToggleTopMost();
                        if (d.State().m_bJapaneseMenu != japanese) {
                            d.SendMessage(WM_KEYDOWN, VK_SHIFT);
                            d.SendMessage(WM_KEYDOWN, VK_C);
                            d.SendMessage(WM_KEYUP, VK_C);
                        }
                        d.ApplyAppearance(static_cast<Appearance>(look));
                        // Read after the last switch, so that a side effect of one setting on
                        // another is caught before the menu's marks are judged.
                        const CEyesState st = d.State();
                        ASSERT_EQ(st.m_bTopMost, topMost);
                        ASSERT_EQ(st.m_bGoActive, goActive);
                        ASSERT_EQ(st.m_bJapaneseMenu, japanese);
                    });
                    OpenMenu(eyes, {300, 200});
                    ASSERT_TRUE(eyes.world.Menu().open);

                    const LanguageIds& lang = japanese ? kJapaneseIds : kEnglishIds;
                    const LanguageIds& other = japanese ? kEnglishIds : kJapaneseIds;
                    std::set<UINT> ids, checked, grayed;
                    CollectMarks(eyes.world.Menu().items, ids, checked, grayed);
                    // One language's popup only: five commands and five looks.
                    EXPECT_EQ(ids.size(), 10u);
                    EXPECT_TRUE(ids.count(lang.topMost) && !ids.count(other.topMost))
                        << "the other language shown";

                    // Exactly one look is checked, under the id of the language shown.
                    std::set<UINT> wantChecked{japanese ? kLooks[look].idJapanese : kLooks[look].idEnglish};
                    if (topMost) wantChecked.insert(lang.topMost);
                    if (goActive) wantChecked.insert(lang.goActive);
                    // Greying leaves the check mark alone: with both settings on, the topmost item
                    // is expected in both sets.
                    const std::set<UINT> wantGrayed =
                        goActive ? std::set<UINT>{lang.topMost} : std::set<UINT>{};
                    EXPECT_EQ(checked, wantChecked);
                    EXPECT_EQ(grayed, wantGrayed);
                    // The menu must be closed before the next round, or the check that it is open
                    // could pass on the old one.
                    eyes.world.DismissMenu();
                    ASSERT_FALSE(eyes.world.Menu().open);
                }
            }
        }
    }
}

// The message's point is where the menu goes, also off the screen, as for a
// menu raised from the keyboard; nothing falls back to the eyes' position.
TEST(ContextMenu, ShownAtTheMessagesPointUnchanged) {
    SimEyes eyes;
    // Windows sends (-1, -1) for a menu raised from the keyboard. The negative values must keep
    // their sign through the packed message parameter, and (0, 0) must count as a real point.
    for (CPoint at : {CPoint{-1, -1}, CPoint{2000, 900}, CPoint{-300, 5}, CPoint{0, 0}}) {
        OpenMenu(eyes, at);
        ASSERT_TRUE(eyes.world.Menu().open);
        EXPECT_EQ(eyes.world.Menu().pt, at);
        eyes.world.DismissMenu();
    }
}

}  // namespace
