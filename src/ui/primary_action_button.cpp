/*
 * Builds a styled push button and refits its title's font at each resize. Each refit starts again
 * from the full size, so a button that widens gets its larger title back. A click runs the given
 * action, if any.
 */
#include "ui/primary_action_button.h"

#include <QFontMetrics>

#include "ui/studio_style.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

PrimaryActionButton::PrimaryActionButton(const QString& title, const std::string& systemImage, bool prominent, std::function<void()> action,
                                         QWidget* parent)
    : QPushButton(title, parent), prominent_(prominent) {
  auto* style = new StudioControlStyle(prominent, QMargins(18, 6, 18, 6), 0);
  // `setStyle` takes no ownership; as a child, the style is deleted with the button.
  style->setParent(this);
  setStyle(style);
  setFont(studioFont(17, QFont::DemiBold));
  const QColor iconColor = StudioControlStyle::labelColor(prominent, palette());
  if (auto icon = symbolIcon(systemImage, iconColor)) {
    setIcon(*icon);
    setIconSize(QSize(17, 17));
  }
  setMinimumHeight(44);
  // Overrides the minimum size hint, so a layout may squeeze the button below its title's width.
  setMinimumWidth(1);
  setMaximumWidth(300);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
}

void PrimaryActionButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  fitTitle();
}

void PrimaryActionButton::fitTitle() {
  constexpr int padding = 18 + 18;
  // At 300 wide with an icon, 300 - 36 - 24 leaves 240 for the title.
  const int room = width() - padding - (icon().isNull() ? 0 : iconSize().width() + 7);
  double size = 17;
  QFont title = studioFont(size, QFont::DemiBold);
  while (size > 13 && QFontMetrics(title).horizontalAdvance(text()) > room) {
    size -= 0.5;
    title = studioFont(size, QFont::DemiBold);
  }
  if (title != font()) setFont(title);
}

}  // namespace kadrill

#include "moc_primary_action_button.cpp"
