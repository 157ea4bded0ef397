#pragma once
// The type-specimen sheet of one font: a scrolling page drawn by the screen renderer, with a
// header, a dark live-proof card whose sample text is edited in place, and the sections Scale,
// Glyph inventory and Variable behaviour. Presented on a SheetHost, 960 wide and at least 720
// tall; the close button and a press outside the sheet close it. It never changes the font.

#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "render/specimen_sheet.h"
#include "ui/at_rest.h"
#include "ui/sheet_host.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace kadrill {

class Scheduler;
class SheetCloseButton;
class SpecimenLineWidget;

class SpecimenView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int sheetWidth = 960;
  static constexpr int minimumSheetHeight = 720;

  // Long sections are measured in the background on `background`.
  SpecimenView(PixelFontDocument font, std::function<void()> dismiss, Scheduler& background, QWidget* parent = nullptr);

  // Shows the sheet for the font on the host, closing on a press outside it.
  static SpecimenView* present(SheetHost& host, PixelFontDocument font, Scheduler& background);
  // Shows a sheet made earlier (the host takes it), as the other form does.
  static SpecimenView* present(SheetHost& host, SpecimenView* made);

  // Does ahead, on the sheet `sheet` names while it is not yet shown, what its first showing
  // would: maps the sample, lays the page out at the sheet's size and draws the lines that open in
  // view, so a sheet made while the user rests opens without that work. A step that finds no
  // sheet, or one shown, does nothing.
  static StepsAhead prepareAhead(std::function<SpecimenView*()> sheet);

  // A new copy of the font from the opener: the page is drawn again.
  void setFont(PixelFontDocument font);

  const SpecimenSheet& sheet() const { return sheet_; }
  QLineEdit* sampleField() const { return sampleField_; }
  SheetCloseButton* closeButton() const { return closeButton_; }
  QLabel* countsLabel() const { return countsLabel_; }
  // Every specimen line on the page, in page order.
  std::vector<SpecimenLineWidget*> lines() const;
  // The dividers below rows, in page order, each named after the row above it.
  std::vector<QWidget*> rowDividers() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  // Maps the sample onto drawn glyphs, the first time only.
  void mapSampleOnce();
  QWidget* buildSections();
  void sampleEdited(const QString& text);

  SpecimenSheet sheet_;
  std::function<void()> dismiss_;
  Scheduler& background_;
  bool sampleMapped_ = false;
  QScrollArea* scroll_ = nullptr;
  QWidget* page_ = nullptr;
  QLabel* countsLabel_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLineEdit* sampleField_ = nullptr;
  SheetCloseButton* closeButton_ = nullptr;
  SpecimenLineWidget* liveProof_ = nullptr;
  QVBoxLayout* sectionsLayout_ = nullptr;
  QWidget* sections_ = nullptr;
  // The lines that show the sample, updated as it is typed.
  std::vector<SpecimenLineWidget*> sampleLines_;
  // The natural window and text colours the page was last built for.
  std::optional<std::pair<QRgb, QRgb>> builtFor_;
};

}  // namespace kadrill
