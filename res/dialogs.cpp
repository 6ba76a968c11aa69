// Dialog templates 100 (the eyes) and 150 (the About box).
#include "platform/framework/messages.h"
#include "res/resource.h"
#include "res/tables.h"

namespace {

CDialogTemplate Eyes() {
    return {
        IDD_EYES,
        WS_POPUP | WS_VISIBLE | DS_SETFONT,  // no border, no caption, visible from creation
        0,
        {0, 0, 167, 75},
        "",
        9,
        "",
        {},
    };
}

CDialogTemplate About() {
    return {
        IDD_ABOUT,
        WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,  // no system menu, so no close box
        WS_EX_STATICEDGE,
        {0, 0, 151, 25},
        "About Peepkin 1.2 ...",
        9,
        // ＭＳ Ｐゴシック
        "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
        {
            {{5, 3, 145, 13}, "Peepkin 1.2: eyes that follow you."},
            {{5, 15, 145, 25}, "Copyright (C) the Peepkin developers."},
        },
    };
}

}  // namespace

std::span<const CDialogTemplate> ProgramDialogs() {
    static const CDialogTemplate dialogs[] = {Eyes(), About()};
    return dialogs;
}
