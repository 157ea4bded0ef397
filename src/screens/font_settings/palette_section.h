#pragma once
// The Colour section of the font settings form: the text colour's row (slot 0, not stored), one
// row per palette entry (slot N is entry N − 1) with a colour well, its hexadecimal form and a
// remove button, and "Add colour". Rows find their entry by its id, so two entries of the same
// colour are edited and removed apart. Palette writes leave the date to the library store.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/font_store_values.h"
#include "model/pixel_font_document.h"

class QAbstractButton;
class QColor;
class QLabel;
class QPushButton;
class QToolButton;

namespace kadrill {

namespace font_settings {

// The section lets the palette grow to this many entries; a longer one from a file stays.
inline constexpr std::size_t paletteLimit = 8;

// What "Add colour" offers, in order: the default palette, then six more; all opaque.
const std::vector<PixelColor>& paletteCandidates();
// The candidate for the palette's length modulo 8, with an identity of its own.
PixelColor nextColour(const PixelFontDocument& font);
bool canAddColour(const PixelFontDocument& font);
void addColour(const FontBinding& font);
// Removes the entry with the id; later entries move up one slot, glyph cells keep their slots.
void removeColour(const FontBinding& font, const Uuid& id);

// "Slot N" and the remove button's accessible name "Remove slot N".
std::string slotLabel(std::int64_t slot);
std::string removeSlotName(std::int64_t slot);
std::string paletteFooter();

// A colour as a picker hands it over: sRGB components, 0 to 1, beyond that for an
// extended-range colour.
struct ColourComponents {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  friend bool operator==(const ColourComponents&, const ColourComponents&) = default;
};

// The well's colour for the entry with the id: its bytes over 255; fully transparent when the
// entry is gone.
ColourComponents slotColour(const PixelFontDocument& font, const Uuid& id);
// Bytes from components: 0 at or below 0, else min(c, 1) × 255 rounded halves away from zero.
// A colour without an sRGB form (none) becomes opaque black. The colour has a new id.
PixelColor fromColor(const std::optional<ColourComponents>& picked);
// Stores a picked colour into the entry with the id, which keeps its id; nothing when the entry
// is gone.
void setSlotColour(const FontBinding& font, const Uuid& id, const std::optional<ColourComponents>& picked);
// A Qt colour's sRGB components; none for an invalid colour.
std::optional<ColourComponents> componentsOf(const QColor& color);

// Where a colour well gets a new colour: in the app a colour dialog without opacity, in tests a
// stand-in. `picked` runs with the chosen colour (none: it has no sRGB form), and not at all when
// the user cancels.
class ColourProvider {
 public:
  virtual ~ColourProvider() = default;
  virtual void pickColour(const ColourComponents& current, std::function<void(std::optional<ColourComponents>)> picked) = 0;
};

// The app's provider: a modal colour dialog without an opacity control.
std::shared_ptr<ColourProvider> colourDialogProvider(QWidget* parent);

}  // namespace font_settings

class PaletteSectionView : public QWidget {
  Q_OBJECT

 public:
  struct SlotRow {
    QWidget* widget = nullptr;
    QAbstractButton* well = nullptr;
    QLabel* slot = nullptr;
    QLabel* hex = nullptr;
    QToolButton* remove = nullptr;
    Uuid id;
  };

  // `wrote` runs after each write, so the form shows the new document.
  PaletteSectionView(FontBinding font, std::function<void()> wrote, QWidget* parent = nullptr);

  void showDocument(const PixelFontDocument& font);
  void setColourProvider(std::shared_ptr<font_settings::ColourProvider> provider) { provider_ = std::move(provider); }

  // The entry rows shown now, in palette order.
  std::vector<const SlotRow*> shownRows() const;
  QPushButton* addButton() const { return add_; }
  QWidget* textColourRow() const { return textColourRow_; }

 private:
  SlotRow& makeRow();
  void pick(const Uuid& id);

  FontBinding font_;
  std::function<void()> wrote_;
  std::shared_ptr<font_settings::ColourProvider> provider_;
  QWidget* textColourRow_ = nullptr;
  QWidget* rowsBox_ = nullptr;
  // Rows are kept and reused as the palette shrinks and grows: a row is never deleted while its
  // own button is being pressed.
  std::vector<std::unique_ptr<SlotRow>> rows_;
  std::size_t shown_ = 0;
  QPushButton* add_ = nullptr;
};

}  // namespace kadrill
