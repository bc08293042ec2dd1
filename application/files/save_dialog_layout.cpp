// The design of frmSaveFile, control by control. Places are twips within the
// container; colours 0xRRGGBB.
#include "files/save_dialog_layout.h"

#include <array>
#include <utility>

namespace korvan::app {

// The layout reads as a table, one control per row; the formatter would
// spread every row over a dozen lines.
// clang-format off
namespace {

using form::Color;
using form::ControlSpec;
using K = form::ControlKind;

constexpr Color Lavender{0x8080FF};  // the dialog, its frame and the extension box
constexpr Color Yellow{0xFFFF00};    // every button
constexpr Color Red{0xFF0000};       // the automatic name
constexpr Color White{0xFFFFFF};

// Four rows of nine keys: "0".."8", "9" and "A".."H", "I".."Q", "R".."Z".
constexpr int KeySize = 975;
constexpr int KeysPerRow = 9;
constexpr int Columns[KeysPerRow] = {120, 1125, 2130, 3135, 4140, 5145, 6150, 7155, 8160};
constexpr int Rows[] = {240, 1320, 2400, 3480};

constexpr std::array<const char*, kSaveDialogKeys> KeyCaptions = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "G", "H",
    "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};

constexpr ControlSpec key(int index) {
    return {.name = "cmdKey", .index = index, .kind = K::Button, .container = "Frame1",
            .left = Columns[index % KeysPerRow], .top = Rows[index / KeysPerRow],
            .width = KeySize, .height = KeySize,
            .back = Yellow, .font = {"宋体", 24, true}, .caption = KeyCaptions[index]};
}

// Clear, Save and Quit; their captions follow the language.
constexpr ControlSpec commandButton(const char* name, int left, const char* caption) {
    return {.name = name, .kind = K::Button, .left = left, .top = 720,
            .width = 1215, .height = 615, .back = Yellow, .font = {"黑体", 15, true},
            .caption = caption};
}

const form::FormSpec kForm = {.name = "frmSaveFile", .width = 9285, .height = 6000,
                              .back = Lavender};

template <std::size_t... I>
constexpr auto layout(std::index_sequence<I...>) {
    return std::array{
        ControlSpec{.name = "Label1", .left = 120, .top = 120, .back = Lavender,
                    .transparent = true, .font = {"宋体", 15, true}, .autoSize = true,
                    .caption = "文件名："},
        ControlSpec{.name = "filename", .left = 1680, .top = 135, .back = Lavender,
                    .fore = Red, .transparent = true, .font = {"新宋体", 15.75, true},
                    .autoSize = true, .caption = "filename"},
        ControlSpec{.name = "TxtInput", .kind = K::TextBox, .left = 6480, .top = 120,
                    .width = 1695, .height = 375, .back = White, .font = {"宋体", 12, true},
                    .border = true},
        ControlSpec{.name = "txtBack", .kind = K::TextBox, .left = 8175, .top = 210,
                    .width = 1095, .height = 375, .back = Lavender,
                    .font = {"宋体", 14.25, true}, .caption = "Text1"},
        commandButton("cmdCancle", 120, "清空"),
        commandButton("OKButton", 1680, "保存"),
        commandButton("CancelButton", 3240, "退出"),
        ControlSpec{.name = "Frame1", .kind = K::Frame, .left = 0, .top = 1320,
                    .width = 9255, .height = 4575, .back = Lavender},
        key(static_cast<int>(I))...,
    };
}

const auto kLayout = layout(std::make_index_sequence<kSaveDialogKeys>{});

}  // namespace
// clang-format on

const form::FormSpec& saveDialogForm() {
    return kForm;
}

std::span<const form::ControlSpec> saveDialogLayout() {
    return kLayout;
}

}  // namespace korvan::app
