#pragma once
// What the reading, previewing and browsing of wave files tells the operator.
// Each entry point of a file read has its own wording, kept as the instrument
// has always shown it (misspellings included: operators know these boxes).
// The double click speaks Chinese in both display languages.

#include "core/menu_texts.h"

namespace korvan::app::wave_text {

// A message and its title; an empty title shows the program's title.
struct Message {
    Bilingual text;
    Bilingual title{"", ""};
};

// The file's first sample line has neither two nor three fields.
inline constexpr Message ColumnsOk{{"数据文件出错", "Data File Err."}};
inline constexpr Message ColumnsDoubleClick{{"数据文件出错", "数据文件出错"}};
inline constexpr Message ColumnsOpening{{"数据文件出错!", "Data File Err."}};
inline constexpr Message ColumnsPreview{{"数据文件出错", "Data File Err."}};

// The header's method code is not one the instrument knows.
inline constexpr Message MethodOk{{" 数据文件已损坏或格式不对", " Data File Err."},
                                  {"打开文件出错1", "Open File Err."}};
inline constexpr Message MethodDoubleClick{
    {" 数据文件已损坏或格式不对", " 数据文件已损坏或格式不对"}, {"打开文件出错1", "打开文件出错1"}};

// The file could not be read or a field is not of its type.
inline constexpr Message DamagedOk{
    {"数据文件已损坏或格式不对,请删除.", "Pleease delete error file!"}};
inline constexpr Message DamagedDoubleClick{
    {"数据文件已损坏或格式不对,请删除.", "数据文件已损坏或格式不对,请删除."}};
inline constexpr Message DamagedOpening{
    {"数据文件已损坏或格式不对,请删除", "Pleease delete error file!"}};
// The preview also says this for a file of another method.
inline constexpr Message DamagedPreview{
    {"数据文件已损坏或格式不对,请删除", "Pleease delete error file!"}};

// The selected file could not be removed (a read-only disk, a file gone).
inline constexpr Message DeleteFailed{{"文件删除失败!", "Cannot delete the file!"}};

// Captions of the browser's back button.
inline constexpr Bilingual Back{"返回", "Back"};
inline constexpr Bilingual Cancel{"取消", "Cancel"};

// lblTimer after a double click: this, then the seconds the read took.
inline constexpr const char* ReadTime = "读数据耗时：";

}  // namespace korvan::app::wave_text
