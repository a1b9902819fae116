#pragma once

#include "app/ui/kit/theme.h"

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

class QLabel;
class QWidget;

namespace ui {

// The icons in use, by their code point in the embedded Material Icons font.
enum class Icon : char16_t {
    lock = 0xe897,
    lockOutline = 0xe899,
    fingerprint = 0xe90d,
    minimize = 0xe931,
    timer = 0xe425,
    openInNew = 0xe89e,
    close = 0xe5cd,
    print = 0xe8ad,
    fileDownload = 0xe2c4,
    share = 0xe80d,
    security = 0xe32a,
    pictureAsPdf = 0xe415,
    gpsFixed = 0xe55c,
    blurLinear = 0xe3a2,
    navigation = 0xe55d,
    build = 0xe869,
    info = 0xe88e,
    calendar = 0xe935,
    add = 0xe145,
    addCircle = 0xe147,
    removeCircle = 0xe15c,
    removeCircleOutline = 0xe15d,
    arrowBack = 0xe5c4,
    arrowDropDown = 0xe5c5,
    arrowDropUp = 0xe5c7,
    clear = 0xe14c,
    gavel = 0xe90e,
    save = 0xe161,
    password = 0xf042,
    check = 0xe5ca,
    addCircleOutline = 0xe148,
    edit = 0xe3c9,
    checkCircleOutline = 0xe92d,
    fileCopy = 0xe173,
    functions = 0xe24a,
    errorOutline = 0xe001,
    checkBoxOutlineBlank = 0xe835,
    autoAwesome = 0xe65f,
    arrowDownward = 0xe5db,
    done = 0xe876,
    description = 0xe873,
    inventory = 0xe1a1,
    chevronRight = 0xe5cc,
    contentCopy = 0xe14d,
    accountBalance = 0xe84f,
    search = 0xe8b6,
    moreVert = 0xe5d4,
    archive = 0xe149,
    unarchive = 0xe169,
    deleteForever = 0xe872,
    mergeType = 0xe252,
    addAPhoto = 0xe439,
    receipt = 0xe8b0,
    checkCircle = 0xe86c,
    warning = 0xe002,
    link = 0xe157,
    star = 0xe838,
    starBorder = 0xe83a,
    brokenImage = 0xe3ad,
    localOffer = 0xe54e,
    moveDown = 0xe258,
    image = 0xe3f4,
    settings = 0xe8b8,
    notifications = 0xe7f4,
    dashboard = 0xe871,
    assignment = 0xe85d,
    cloudDone = 0xe2bf,
    cloudOff = 0xe2c1,
    backup = 0xe864,
    tableChart = 0xe265,
    list = 0xe896,
    book = 0xe865,
    folder = 0xe2c7,
    folderOpen = 0xe2c8,
    restore = 0xe8b3,
    dragIndicator = 0xe945,
    flashlight = 0xf00a,
    flare = 0xe3e4,
    centerFocusStrong = 0xe3b4,
    viewAgenda = 0xe8e9,
    panTool = 0xe925,
    grain = 0xe3ea,
    radioButtonUnchecked = 0xe836,
    place = 0xe55f,
};

// The icon drawn at the given logical size in the given colour, for the device pixel ratio given.
QPixmap iconPixmap(Icon icon, int size, const QColor& color, qreal devicePixelRatio = 1.0);
QIcon makeIcon(Icon icon, const QColor& color);
// The icon in the role's colour of the theme in force whenever it is drawn.
QIcon makeIcon(Icon icon, ColorRole role);
// A label that shows only the icon.
QLabel* iconLabel(Icon icon, int size, const QColor& color, QWidget* parent = nullptr);

// A label that shows only an icon, drawn in the role's colour of the theme in force.
class IconLabel : public QLabel {
public:
    IconLabel(Icon icon, int size, ColorRole role, QWidget* parent = nullptr);
    void setIcon(Icon icon, ColorRole role);
    Icon icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon icon_;
    int size_;
    ColorRole role_;
};
IconLabel* iconLabel(Icon icon, int size, ColorRole role, QWidget* parent = nullptr);

} // namespace ui
