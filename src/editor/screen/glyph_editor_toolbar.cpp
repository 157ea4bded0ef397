/*
 * Builds the bar once in the constructor and afterwards only updates it through refresh, which
 * takes the font name and a navigation place. The widgets are added from left to right: title,
 * stretch, navigator capsule, fixed spacer. The buttons get no click handlers here; the owner
 * reaches them through the accessors and connects them. Texts and enabled states are set on each
 * refresh, while the position's painted label is rebuilt only when its text changes.
 */
#include "editor/screen/glyph_editor_toolbar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "editor/chrome/editor_chrome.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

GlyphEditorToolbar::GlyphEditorToolbar(QWidget* parent) : QToolBar(parent) {
  setMovable(false);
  setFloatable(false);
  setFixedHeight(height);
  setStyleSheet(QStringLiteral("QToolBar { border: none; background: transparent; spacing: 0px; }"));
  // The screen's title, the font's name, leads the bar (after the way back the app puts first).
  title_ = plainLabel(this);
  title_->setObjectName(QStringLiteral("navigationTitle"));
  title_->setFont(studioFont(TextStyle::headline));
  title_->setContentsMargins(8, 0, 8, 0);
  addWidget(title_);
  // The stretch takes up the free width, which pushes the capsule and the spacer to the right end.
  auto* stretch = new QWidget(this);
  stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  addWidget(stretch);

  // The navigator's capsule: the panel colour at 78 % with the docks' hairline at 6 %.
  auto* capsule = new RoundedFill(
      [](const QPalette& colours) {
        QColor fill = studioColor(StudioColor::panel, colours);
        fill.setAlphaF(0.78f);
        return fill;
      },
      -1, this);
  capsule->setBorder([](const QPalette& colours) { return RoundedFill::Border{studioPrimary(colours, 0.06), 0.5}; });
  navigator_ = capsule;
  navigator_->setObjectName(QStringLiteral("glyphNavigator"));
  auto* buttons = new QHBoxLayout(navigator_);
  buttons->setContentsMargins(3, 3, 3, 3);
  buttons->setSpacing(0);
  using Look = EditorChromeButton::Look;
  previous_ = new EditorChromeButton(Look::zoomToolbar, QSize(34, 28), symbolLabel("chevron.left", 14), navigator_);
  // The position starts without a label; the first refresh installs one.
  position_ = new EditorChromeButton(Look::zoomToolbar, QSize(58, 28), {}, navigator_);
  next_ = new EditorChromeButton(Look::zoomToolbar, QSize(34, 28), symbolLabel("chevron.right", 14), navigator_);
  position_->setToolTip(QString::fromUtf8(GlyphNavigation::jumpHelp));
  buttons->addWidget(previous_);
  buttons->addWidget(position_);
  buttons->addWidget(next_);
  addWidget(navigator_);

  spacer_ = new QWidget(this);
  spacer_->setObjectName(QStringLiteral("toolbarSpacer"));
  // The fixed width holds the capsule 272 pixels clear of the bar's right end, however wide the
  // window is.
  spacer_->setFixedSize(272, 1);
  spacer_->setAttribute(Qt::WA_TransparentForMouseEvents);
  addWidget(spacer_);
}

void GlyphEditorToolbar::refresh(const QString& fontName, const GlyphNavigation::Place& place) {
  // The width is measured in the title's own font, so the font must be set before the first
  // refresh. The tooltip keeps the full name.
  title_->setText(QFontMetrics(title_->font()).elidedText(fontName, Qt::ElideRight, maximumTitleWidth));
  title_->setToolTip(plainToolTip(fontName));

  // At an end of the glyph order the place has no neighbour and the button is disabled, but its
  // help and accessible name are still updated.
  previous_->setEnabled(place.previous.has_value());
  previous_->setToolTip(toQString(place.previousHelp()));
  previous_->setAccessibleName(toQString(place.previousAccessibilityLabel()));
  next_->setEnabled(place.next.has_value());
  next_->setToolTip(toQString(place.nextHelp()));
  next_->setAccessibleName(toQString(place.nextAccessibilityLabel()));
  const QString positionText = toQString(place.positionLabel());
  position_->setAccessibleName(toQString(place.positionAccessibilityLabel()));
  // The refresh follows every pointer event on the canvas: chrome that shows the same repaints not.
  if (position_->text() == positionText && positionLabelSet_) return;
  // The flag makes the first refresh install the label even if the position text is empty and so
  // equals the new button's text. Whatever must follow every refresh belongs above the early
  // return.
  positionLabelSet_ = true;
  position_->setText(positionText);
  // The painter holds its own copy of the text, so a changed position needs a new label. The
  // palette is read at paint time, which lets the colour follow a change of theme without one.
  position_->setLabel([positionText, this](QPainter& painter, const QRectF& rect, const QColor&) {
    QFont digits = studioFont(12);
    painter.setFont(digits);
    painter.setPen(studioForeground(StudioForeground::secondary, palette()));
    painter.drawText(rect, Qt::AlignCenter, positionText);
  });
  // Measured in the same font the label paints with, plus 12 pixels of room: a 60 pixel text makes
  // the button 72 wide, while one of 46 or less keeps it at 58.
  position_->setFixedWidth(std::max(58, QFontMetrics(studioFont(12)).horizontalAdvance(positionText) + 12));
}

}  // namespace kadrill

#include "moc_glyph_editor_toolbar.cpp"
