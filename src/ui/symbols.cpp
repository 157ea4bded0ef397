#include "ui/symbols.h"

#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <tuple>

#include "ui/stretch_grid_icon.h"

namespace kadrill {
namespace {

constexpr Qt::GlobalColor ink = Qt::black;

// ---- the icons we draw (16 × 16, black; recoloured afterwards)

void drawSquareDashed(QPainter& painter) {
  QPen pen(ink, 1.5);
  pen.setDashPattern({2.0, 1.5});
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(2.25, 2.25, 11.5, 11.5), 2, 2);
}

QPainterPath sparkle(QPointF centre, double radius) {
  // A four-pointed star with concave sides.
  QPainterPath path;
  const double waist = radius * 0.22;
  path.moveTo(centre.x(), centre.y() - radius);
  path.quadTo(centre.x() + waist, centre.y() - waist, centre.x() + radius, centre.y());
  path.quadTo(centre.x() + waist, centre.y() + waist, centre.x(), centre.y() + radius);
  path.quadTo(centre.x() - waist, centre.y() + waist, centre.x() - radius, centre.y());
  path.quadTo(centre.x() - waist, centre.y() - waist, centre.x(), centre.y() - radius);
  path.closeSubpath();
  return path;
}

void drawSparkles(QPainter& painter) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawPath(sparkle({6.5, 9.5}, 6));
  painter.drawPath(sparkle({12.5, 3.5}, 3));
  painter.drawPath(sparkle({13, 12.5}, 2.2));
}

// A ring with the half that starts at the angle (degrees, anticlockwise from three o'clock) filled.
void drawCircleHalfFilled(QPainter& painter, int startDegrees) {
  const QRectF circle(1.75, 1.75, 12.5, 12.5);
  painter.setPen(QPen(ink, 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(circle);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawPie(circle, startDegrees * 16, 180 * 16);
}

void drawCircleLeftHalfFilled(QPainter& painter) { drawCircleHalfFilled(painter, 90); }
void drawCircleBottomHalfFilled(QPainter& painter) { drawCircleHalfFilled(painter, 180); }

// The outline pen of the drawn shapes.
void outlinePen(QPainter& painter) {
  QPen pen(ink, 1.5);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
}

void drawSquareFill(QPainter& painter) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
}

void drawCircleFill(QPainter& painter) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawEllipse(QRectF(1, 1, 14, 14));
}

void drawOctagon(QPainter& painter) {
  // Eight corners on a circle, with flat sides at the top, bottom and both edges.
  QPolygonF octagon;
  for (int corner = 0; corner < 8; ++corner) {
    const double angle = (corner * 45.0 + 22.5) * std::numbers::pi / 180.0;
    octagon << QPointF(8 + 6.6 * std::cos(angle), 8 + 6.6 * std::sin(angle));
  }
  outlinePen(painter);
  painter.drawPolygon(octagon);
}

void drawTriangle(QPainter& painter) {
  outlinePen(painter);
  painter.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
}

void drawCapsule(QPainter& painter) {
  outlinePen(painter);
  painter.drawRoundedRect(QRectF(1, 4.25, 14, 7.5), 3.75, 3.75);
}

void drawMoon(QPainter& painter) {
  // A disc with a smaller disc, up and to the right, taken out of it.
  QPainterPath disc;
  disc.addEllipse(QRectF(1.75, 1.75, 12.5, 12.5));
  QPainterPath bite;
  bite.addEllipse(QRectF(5.5, -0.5, 11, 11));
  outlinePen(painter);
  painter.drawPath(disc.subtracted(bite));
}

void drawLineDiagonal(QPainter& painter) {
  outlinePen(painter);
  painter.drawLine(QPointF(3, 13), QPointF(13, 3));
}

void drawEraser(QPainter& painter) {
  // A block lying at 45°, its lower end (the rubber) filled, above a base line.
  painter.save();
  painter.translate(7.5, 7);
  painter.rotate(-45);
  const QRectF block(-6, -3, 12, 6);
  outlinePen(painter);
  painter.drawRoundedRect(block, 1.2, 1.2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawRoundedRect(QRectF(block.left(), block.top(), 4.5, block.height()), 1.2, 1.2);
  painter.restore();
  outlinePen(painter);
  painter.drawLine(QPointF(6, 14.25), QPointF(14.25, 14.25));
}

void drawPencilLine(QPainter& painter) {
  // A pencil pointing down to the left, above the line it draws.
  painter.save();
  painter.translate(9, 6.5);
  painter.rotate(-45);
  outlinePen(painter);
  QPainterPath pencil;
  pencil.moveTo(-6.5, 0);
  pencil.lineTo(-3.5, -1.8);
  pencil.lineTo(5, -1.8);
  pencil.lineTo(5, 1.8);
  pencil.lineTo(-3.5, 1.8);
  pencil.closeSubpath();
  painter.drawPath(pencil);
  painter.restore();
  outlinePen(painter);
  painter.drawLine(QPointF(1.75, 14.25), QPointF(14.25, 14.25));
}

void drawCursorArrow(QPainter& painter) {
  // The pointer: a filled arrow head with its tail to the lower right.
  QPainterPath arrow;
  arrow.moveTo(3.5, 1.5);
  arrow.lineTo(12.5, 10.2);
  arrow.lineTo(8.6, 10.4);
  arrow.lineTo(10.9, 14.2);
  arrow.lineTo(9.1, 15);
  arrow.lineTo(6.9, 11.1);
  arrow.lineTo(3.5, 13.7);
  arrow.closeSubpath();
  QPen pen(ink, 0.8);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(ink);
  painter.drawPath(arrow);
}

void drawSquareGrid3x3Fill(QPainter& painter) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) painter.drawRoundedRect(QRectF(1 + column * 5, 1 + row * 5, 4, 4), 0.8, 0.8);
}

void drawRectangleSplit3x3(QPainter& painter) {
  // The stretch grid tool's own icon, with even columns and rows.
  StretchGridIcon::draw(painter, QSizeF(16, 16), ink, {1, 1, 1}, {1, 1, 1});
}

void drawCheckmarkCircleFill(QPainter& painter) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawEllipse(QRectF(1, 1, 14, 14));
  // The tick is cut out of the disc.
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  QPen tick(ink, 1.8);
  tick.setCapStyle(Qt::RoundCap);
  tick.setJoinStyle(Qt::RoundJoin);
  painter.setPen(tick);
  painter.setBrush(Qt::NoBrush);
  QPainterPath path;
  path.moveTo(4.8, 8.2);
  path.lineTo(7.0, 10.4);
  path.lineTo(11.2, 5.6);
  painter.drawPath(path);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawArrowUpArrowDown(QPainter& painter) {
  // An arrow up on the left, an arrow down on the right.
  QPen pen(ink, 1.5);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawLine(QPointF(5, 2.5), QPointF(5, 13.5));
  painter.drawPolyline(QPolygonF({QPointF(2, 5.5), QPointF(5, 2.5), QPointF(8, 5.5)}));
  painter.drawLine(QPointF(11, 2.5), QPointF(11, 13.5));
  painter.drawPolyline(QPolygonF({QPointF(8, 10.5), QPointF(11, 13.5), QPointF(14, 10.5)}));
}

void drawReturn(QPainter& painter) {
  // The return key's sign: down from the top right, then left to an arrow head.
  QPen pen(ink, 1.5);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(QPolygonF({QPointF(13, 3), QPointF(13, 10), QPointF(3, 10)}));
  painter.drawPolyline(QPolygonF({QPointF(6, 7), QPointF(3, 10), QPointF(6, 13)}));
}

// The font home screen's toolbar.
void strokePen(QPainter& painter) {
  QPen pen(ink, 1.5);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
}

void drawSliderHorizontal3(QPainter& painter) {
  // Three horizontal tracks, each with a knob at another place.
  strokePen(painter);
  const double knobs[] = {10.5, 5, 8.5};
  for (int i = 0; i < 3; ++i) {
    const double y = 3.5 + 4.5 * i;
    painter.drawLine(QPointF(1.5, y), QPointF(14.5, y));
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(knobs[i], y), 1.6, 1.6);
    painter.setBrush(Qt::NoBrush);
  }
}

void drawArrowsToLine(QPainter& painter) {
  // Two arrows pointing at a vertical line between them.
  strokePen(painter);
  painter.drawLine(QPointF(8, 2), QPointF(8, 14));
  painter.drawLine(QPointF(1, 8), QPointF(5.5, 8));
  painter.drawPolyline(QPolygonF({QPointF(3.5, 5.5), QPointF(5.5, 8), QPointF(3.5, 10.5)}));
  painter.drawLine(QPointF(15, 8), QPointF(10.5, 8));
  painter.drawPolyline(QPolygonF({QPointF(12.5, 5.5), QPointF(10.5, 8), QPointF(12.5, 10.5)}));
}

void drawArrowsFromLine(QPainter& painter) {
  // Two arrows pointing away from a vertical line between them.
  strokePen(painter);
  painter.drawLine(QPointF(8, 2), QPointF(8, 14));
  painter.drawLine(QPointF(5.5, 8), QPointF(1, 8));
  painter.drawPolyline(QPolygonF({QPointF(3, 5.5), QPointF(1, 8), QPointF(3, 10.5)}));
  painter.drawLine(QPointF(10.5, 8), QPointF(15, 8));
  painter.drawPolyline(QPolygonF({QPointF(13, 5.5), QPointF(15, 8), QPointF(13, 10.5)}));
}

// A filled disc with a bar (and for plus, a cross bar) cut out of it.
void drawCircleFillWithSign(QPainter& painter, bool plus) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawEllipse(QRectF(1, 1, 14, 14));
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  QPen bar(ink, 1.8);
  bar.setCapStyle(Qt::RoundCap);
  painter.setPen(bar);
  painter.drawLine(QPointF(4.75, 8), QPointF(11.25, 8));
  if (plus) painter.drawLine(QPointF(8, 4.75), QPointF(8, 11.25));
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawMinusCircleFill(QPainter& painter) { drawCircleFillWithSign(painter, false); }
void drawPlusCircleFill(QPainter& painter) { drawCircleFillWithSign(painter, true); }

void drawArrowLeftAndRightSquare(QPainter& painter) {
  // A rounded square holding a double-headed horizontal arrow.
  strokePen(painter);
  painter.drawRoundedRect(QRectF(1.75, 1.75, 12.5, 12.5), 2.5, 2.5);
  painter.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
  painter.drawPolyline(QPolygonF({QPointF(6.5, 6), QPointF(4.5, 8), QPointF(6.5, 10)}));
  painter.drawPolyline(QPolygonF({QPointF(9.5, 6), QPointF(11.5, 8), QPointF(9.5, 10)}));
}

void drawWandAndStars(QPainter& painter) {
  // A wand from the bottom left with sparkles above it.
  strokePen(painter);
  painter.drawLine(QPointF(2, 14), QPointF(9.5, 6.5));
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawPath(sparkle({12, 4}, 3.5));
  painter.drawPath(sparkle({5, 3.5}, 2));
  painter.drawPath(sparkle({13, 11}, 1.8));
}

void drawCharacterUe(QPainter& painter) {
  // A small u with two dots above it.
  strokePen(painter);
  QPainterPath u;
  u.moveTo(4, 6.5);
  u.lineTo(4, 11);
  u.quadTo(4, 14, 7.5, 14);
  u.quadTo(11.5, 14, 11.5, 10.5);
  u.moveTo(11.5, 6.5);
  u.lineTo(11.5, 14.25);
  painter.drawPath(u);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawEllipse(QPointF(5, 2.75), 1.25, 1.25);
  painter.drawEllipse(QPointF(10.5, 2.75), 1.25, 1.25);
}

void drawACircle(QPainter& painter) {
  // A small a inside a ring.
  strokePen(painter);
  painter.drawEllipse(QRectF(1.25, 1.25, 13.5, 13.5));
  QPen pen = painter.pen();
  pen.setWidthF(1.25);
  painter.setPen(pen);
  painter.drawEllipse(QRectF(5, 7.25, 4.5, 3.75));
  QPainterPath stem;
  stem.moveTo(5.5, 5.5);
  stem.quadTo(7.25, 4.5, 9, 5);
  stem.quadTo(9.75, 5.5, 9.75, 6.75);
  stem.lineTo(9.75, 11.25);
  painter.drawPath(stem);
}

void drawBookmarkFill(QPainter& painter) {
  // A filled ribbon with a notch at its foot.
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  QPainterPath path;
  path.moveTo(4, 2.5);
  path.quadTo(4, 1.5, 5, 1.5);
  path.lineTo(11, 1.5);
  path.quadTo(12, 1.5, 12, 2.5);
  path.lineTo(12, 14.5);
  path.lineTo(8, 11);
  path.lineTo(4, 14.5);
  path.closeSubpath();
  painter.drawPath(path);
}

// Every symbol a screen names. A name missing here is a fault the symbol test finds.
constexpr SymbolEntry symbolEntries[] = {
    // Confirmations.
    {"checkmark.circle.fill", "", drawCheckmarkCircleFill},
    // Tab and toolbar symbols with an optical lift.
    {"square.and.arrow.down", "document-save-symbolic"},
    {"square.and.arrow.up", "send-to-symbolic"},
    {"square.and.pencil", "document-edit-symbolic"},
    // Glyph actions.
    {"bold", "format-text-bold-symbolic"},
    {"decrease.indent", "format-indent-less-symbolic"},
    {"square.dashed", "", drawSquareDashed},
    {"arrow.up.left.and.arrow.down.right", "view-fullscreen-symbolic"},
    {"arrow.down.right.and.arrow.up.left", "view-restore-symbolic"},
    {"italic", "format-text-italic-symbolic"},
    {"arrow.left.and.right.righttriangle.left.righttriangle.right", "object-flip-horizontal-symbolic"},
    {"arrow.up.and.down.righttriangle.up.righttriangle.down", "object-flip-vertical-symbolic"},
    {"arrow.up", "go-up-symbolic"},
    {"arrow.down", "go-down-symbolic"},
    {"arrow.left", "go-previous-symbolic"},
    {"arrow.right", "go-next-symbolic"},
    {"align.horizontal.center", "format-justify-center-symbolic"},
    {"sparkles", "", drawSparkles},
    {"circle.lefthalf.filled", "", drawCircleLeftHalfFilled},
    {"trash", "user-trash-symbolic"},
    // The form kit.
    {"minus", "list-remove-symbolic"},
    {"plus", "list-add-symbolic"},
    {"checkmark", "object-select-symbolic"},
    {"chevron.down", "pan-down-symbolic"},
    {"chevron.right", "pan-end-symbolic"},
    // The library trouble sheet.
    {"checkmark.circle", "emblem-ok-symbolic"},
    {"checkmark.shield", "security-high-symbolic"},
    {"hourglass", "content-loading-symbolic"},
    // The command palette.
    {"magnifyingglass", "system-search-symbolic"},
    {"arrow.up.arrow.down", "", drawArrowUpArrowDown},
    {"return", "", drawReturn},
    {"chevron.left", "pan-start-symbolic"},
    // The glyph editor's tools: the cell shapes drawn alike, the working tools.
    {"square.fill", "", drawSquareFill},
    {"circle.fill", "", drawCircleFill},
    {"octagon", "", drawOctagon},
    {"circle.bottomhalf.filled", "", drawCircleBottomHalfFilled},
    {"triangle", "", drawTriangle},
    {"capsule", "", drawCapsule},
    {"moon", "", drawMoon},
    {"eraser", "", drawEraser},
    {"line.diagonal", "", drawLineDiagonal},
    {"pencil.line", "", drawPencilLine},
    {"scissors", "edit-cut-symbolic"},
    {"cursorarrow", "", drawCursorArrow},
    {"rectangle.split.3x3", "", drawRectangleSplit3x3},
    // The glyph editor's commands.
    {"square.grid.3x3", "view-app-grid-symbolic"},
    {"square.grid.3x3.fill", "", drawSquareGrid3x3Fill},
    {"eye", "view-reveal-symbolic"},
    {"eye.slash", "view-conceal-symbolic"},
    {"doc.on.doc", "edit-copy-symbolic"},
    {"doc.on.clipboard", "edit-paste-symbolic"},
    {"minus.magnifyingglass", "zoom-out-symbolic"},
    {"arrow.uturn.backward", "edit-undo-symbolic"},
    // The glyph editor's inspector.
    {"plus.square.on.square", "tab-new-symbolic"},
    {"square.2.layers.3d.bottom.filled", "view-dual-symbolic"},
    {"photo", "image-x-generic-symbolic"},
    // The font home screen.
    {"textformat", "font-select-symbolic"},
    {"slider.horizontal.3", "", drawSliderHorizontal3},
    {"arrow.right.and.line.vertical.and.arrow.left", "", drawArrowsToLine},
    {"arrow.left.and.line.vertical.and.arrow.right", "", drawArrowsFromLine},
    {"arrow.left.and.right.square", "", drawArrowLeftAndRightSquare},
    {"wand.and.stars", "", drawWandAndStars},
    {"clock.arrow.circlepath", "document-revert-symbolic"},
    {"character.book.closed", "accessories-dictionary-symbolic"},
    // The automation screen.
    {"character.ue", "", drawCharacterUe},
    {"a.circle", "", drawACircle},
    // The glyph editor's screen: docks, proof strip, navigator and stretch-grid hint.
    {"plus.magnifyingglass", "zoom-in-symbolic"},
    {"xmark.circle.fill", "edit-clear-symbolic"},
    {"square.on.square", "edit-copy-symbolic"},
    {"arrow.left.and.right", "object-flip-horizontal-symbolic"},
    {"arrow.up.and.down", "object-flip-vertical-symbolic"},
    {"cursorarrow.click", "input-mouse-symbolic"},
    // The kerning editor's step buttons and the palette's remove buttons.
    {"minus.circle.fill", "", drawMinusCircleFill},
    {"plus.circle.fill", "", drawPlusCircleFill},
    // The version history.
    {"bookmark.fill", "", drawBookmarkFill},
    // The field guide.
    {"text.aligncenter", "format-justify-center-symbolic"},
    {"checklist", "view-list-bullet-symbolic"},
    {"square.on.square.dashed", "edit-copy-symbolic"},
    {"textformat.size", "font-select-symbolic"},
    {"character.book.closed.fill", "accessories-dictionary-symbolic"},
    {"exclamationmark.triangle", "dialog-warning-symbolic"},
    // The library window: sync, banners, sidebar, gallery and the new-font sheet.
    {"icloud.slash", "network-offline-symbolic"},
    {"arrow.triangle.2.circlepath", "view-refresh-symbolic"},
    {"exclamationmark.icloud", "network-error-symbolic"},
    {"doc.badge.ellipsis", "text-x-generic-symbolic"},
    {"checkmark.seal", "emblem-ok-symbolic"},
    {"xmark", "window-close-symbolic"},
    {"graduationcap", "help-browser-symbolic"},
    {"arrow.up.right", "go-jump-symbolic"},
    {"pencil.and.outline", "document-edit-symbolic"},
    {"square.grid.3x3.topleft.filled", "view-app-grid-symbolic"},
    {"square.grid.2x2", "view-grid-symbolic"},
    // The export screen: findings, notes and the after-save note.
    {"info.circle", "dialog-information-symbolic"},
    {"exclamationmark.octagon.fill", "dialog-error-symbolic"},
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
    {"paintpalette", "color-select-symbolic"},
    {"arrow.down.doc", "document-save-symbolic"},
};

const QString themeName = QStringLiteral("Adwaita");

// The folders of the theme's scalable drawings ("…/Adwaita/scalable/actions", …), in the order
// of the theme's search paths; read again when the paths change.
QStringList scalableThemeFolders() {
  static std::mutex mutex;
  static QStringList readFor;
  static QStringList folders;
  const QStringList roots = QIcon::themeSearchPaths();
  const std::lock_guard lock(mutex);
  if (roots != readFor || folders.isEmpty()) {
    readFor = roots;
    folders.clear();
    for (const QString& root : roots) {
      const QDir scalable(root + QLatin1Char('/') + themeName + QStringLiteral("/scalable"));
      for (const QString& context : scalable.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        folders.append(scalable.filePath(context));
    }
  }
  return folders;
}

// The symbolic icon drawn straight from the theme's scalable file, the one the icon loader finds
// for a symbolic name (which the theme has as a drawing only): the icon loader reads and parses that
// file twice at its first drawing, once to check it and once to draw it. A null image when the
// theme has no such file, the size is not square (the icon loader keeps the drawing's square
// shape inside it) or the drawing's reader is missing; the icon loader is asked then.
QImage drawnFromThemeFile(const SymbolEntry& entry, QSize size) {
  if (QIcon::themeName() != themeName || size.width() != size.height()) return {};
  const QString file = QString::fromUtf8(entry.themeName.data(), static_cast<qsizetype>(entry.themeName.size())) + QStringLiteral(".svg");
  for (const QString& folder : scalableThemeFolders()) {
    const QString path = folder + QLatin1Char('/') + file;
    if (!QFileInfo::exists(path)) continue;
    QImageReader reader(path, "svg");
    reader.setScaledSize(size);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  return {};
}

// The symbol in black at the size, or a null image when its theme icon is missing.
QImage drawBlackSymbol(const SymbolEntry& entry, QSize size) {
  if (size.isEmpty()) return {};
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (entry.draw) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size.width() / 16.0, size.height() / 16.0);
    entry.draw(painter);
    return image;
  }
  if (QImage drawn = drawnFromThemeFile(entry, size); !drawn.isNull() && drawn.size() == size) return drawn;
  const QIcon icon = QIcon::fromTheme(QString::fromUtf8(entry.themeName.data(), static_cast<qsizetype>(entry.themeName.size())));
  if (icon.isNull()) return {};
  const QPixmap pixmap = icon.pixmap(size);
  if (pixmap.isNull()) return {};
  QPainter painter(&image);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(QPoint(0, 0), size), pixmap);
  return image;
}

// The symbols drawn so far, in black, by entry and size. A theme icon is read and parsed from its
// file at each drawing: a screen of tiles (the editor's inspector) drew its symbols again at every
// repaint of a tile, and drew some of them twice at its first showing.
class BlackSymbols {
 public:
  QImage get(const SymbolEntry& entry, QSize size) {
    const Key key{&entry, size.width(), size.height()};
    {
      const std::lock_guard lock(mutex_);
      if (const auto found = images_.find(key); found != images_.end()) return found->second;
    }
    QImage image = drawBlackSymbol(entry, size);
    const std::lock_guard lock(mutex_);
    // A few sizes of some hundred symbols; a window dragged between screens of other scales adds
    // more, so the store starts over once it is full.
    if (images_.size() >= capacity) images_.clear();
    images_.emplace(key, image);
    return image;
  }

  void clear() {
    const std::lock_guard lock(mutex_);
    images_.clear();
  }

 private:
  static constexpr std::size_t capacity = 512;
  using Key = std::tuple<const SymbolEntry*, int, int>;
  std::mutex mutex_;
  std::map<Key, QImage> images_;
};

BlackSymbols& blackSymbols() {
  static BlackSymbols symbols;
  return symbols;
}

QImage blackSymbol(const SymbolEntry& entry, QSize size) { return blackSymbols().get(entry, size); }

QImage recoloured(QImage image, const QColor& color) {
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), color);
  return image;
}

class SymbolIconEngine final : public QIconEngine {
 public:
  SymbolIconEngine(const SymbolEntry& entry, QColor color) : entry_(entry), color_(color) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels(static_cast<int>(std::ceil(rect.width() * ratio)), static_cast<int>(std::ceil(rect.height() * ratio)));
    QColor color = color_;
    if (mode == QIcon::Disabled) color.setAlphaF(color.alphaF() * 0.4f);
    const QImage black = blackSymbol(entry_, pixels);
    if (black.isNull()) return;
    painter->drawImage(rect, recoloured(black, color));
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new SymbolIconEngine(entry_, color_); }
  QString key() const override { return QStringLiteral("KadrillSymbol"); }

 private:
  const SymbolEntry& entry_;
  QColor color_;
};

}  // namespace

std::span<const SymbolEntry> symbolTable() { return symbolEntries; }

const SymbolEntry* findSymbol(std::string_view name) {
  for (const SymbolEntry& entry : symbolEntries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

void installSymbolTheme() {
  QStringList paths = QIcon::themeSearchPaths();
  const QString system = QStringLiteral("/usr/share/icons");
  if (!paths.contains(system) && QDir(system).exists()) {
    paths.append(system);
    QIcon::setThemeSearchPaths(paths);
  }
  QIcon::setThemeName(themeName);
  QIcon::setFallbackThemeName(themeName);
  blackSymbols().clear();  // drawn from the theme that was set before
}

std::optional<QIcon> symbolIcon(std::string_view name, const QColor& color) {
  const SymbolEntry* entry = findSymbol(name);
  if (!entry) return std::nullopt;
  return QIcon(new SymbolIconEngine(*entry, color));
}

std::optional<QImage> symbolImage(std::string_view name, const QColor& color, QSize size) {
  const SymbolEntry* entry = findSymbol(name);
  if (!entry) return std::nullopt;
  const QImage black = blackSymbol(*entry, size);
  if (black.isNull()) return std::nullopt;
  return recoloured(black, color);
}

}  // namespace kadrill
