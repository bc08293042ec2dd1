/*
 * Converts the forms' twips-based design into pixels and Qt fonts for the Qt view.
 * choosePixelsPerTwip picks the single scale factor; ViewContext stores it with the event loop and
 * a CJK family found once at construction, and px, rect, font and penWidth all multiply by that
 * factor. isChineseFace decides which design faces are replaced by that CJK family.
 */
#include "qt/view_context.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>

#include "services/text_encoding.h"

namespace korvan::qt {

namespace {

// Preferred first; fonts-wqy-microhei is what the instrument image installs.
const char* const CjkFamilies[] = {"WenQuanYi Micro Hei", "Noto Sans CJK SC",  "Noto Sans SC",
                                   "Source Han Sans SC",  "WenQuanYi Zen Hei", "AR PL UMing CN"};

// The preferred names are matched case-insensitively and returned in the list's spelling; failing
// those, the first family Qt reports for Simplified Chinese; failing that, empty.
QString installedCjkFamily() {
    const QStringList installed = QFontDatabase::families();
    for (const char* family : CjkFamilies) {
        if (installed.contains(QString::fromLatin1(family), Qt::CaseInsensitive))
            return QString::fromLatin1(family);
    }
    // The loop returns on its first element.
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
        return family;
    return {};
}

}  // namespace

double choosePixelsPerTwip(QSizeF designTwips, QSizeF screen, bool fullScreen) {
    // Sizes that cannot give a ratio fall back to 15 twips per pixel.
    if (designTwips.width() <= 0 || designTwips.height() <= 0 || screen.isEmpty()) return 1.0 / 15;
    const double fit =
        std::min(screen.width() / designTwips.width(), screen.height() / designTwips.height());
    if (fullScreen) return fit;
    // Example: the 13590 × 9255 design on 1920 × 1080 fits at 0.1167; 90% of that is 0.105, capped
    // to 0.1.
    return std::min(fit * 0.9, MaxWindowPixelsPerTwip);
}

bool isChineseFace(const std::string& face) {
    // Any face named in Chinese characters, and the Latin names of the same fonts.
    if (std::any_of(face.begin(), face.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        return true;
    }
    static constexpr const char* latinNames[] = {"simsun",  "nsimsun",  "simhei",
                                                 "youyuan", "fangsong", "kaiti"};
    // The whole name must equal a listed one after lowering; a name with extra words does not
    // match.
    const std::string folded = services::lowerAscii(face);
    return std::any_of(std::begin(latinNames), std::end(latinNames),
                       [&](const char* name) { return folded == name; });
}

ViewContext::ViewContext(double pixelsPerTwip, form::EventLoop& loop)
    : pixelsPerTwip_(pixelsPerTwip), loop_(loop), cjkFamily_(installedCjkFamily()) {}

int ViewContext::px(double twips) const {
    return static_cast<int>(std::lround(twips * pixelsPerTwip_));
}

QRect ViewContext::rect(const form::Control& control) const {
    const int left = px(control.left());
    const int top = px(control.top());
    // Right and bottom come from summed edges: at 1/15, left 100 and width 100 give pixels 7 and
    // 13, so a neighbour starting at 200 twips starts at pixel 13 too.
    const int right = px(static_cast<double>(control.left()) + control.width());
    const int bottom = px(static_cast<double>(control.top()) + control.height());
    // A right edge that rounds below the left one gives a size of 0.
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

QFont ViewContext::font(const form::Font& design) const {
    QFont font;
    QStringList families;
    // A Chinese face is dropped, leaving the CJK family alone; a Latin face comes first with the
    // CJK family behind it.
    if (!isChineseFace(design.face)) families << QString::fromStdString(design.face);
    // Also behind Latin faces: a Chinese caption in a Latin font still shows.
    if (!cjkFamily_.isEmpty()) families << cjkFamily_;
    // With no families, Qt's default family stays.
    if (!families.isEmpty()) font.setFamilies(families);
    font.setPixelSize(
        std::max(1, static_cast<int>(std::lround(design.size * 20.0 * pixelsPerTwip_))));
    font.setBold(design.bold);
    return font;
}

double ViewContext::penWidth(int designPixels) const {
    // Example: 3 design pixels at 1/15 is 3.0, at 0.1 is 4.5; never below 1.
    return std::max(1.0, designPixels * 15.0 * pixelsPerTwip_);
}

}  // namespace korvan::qt
