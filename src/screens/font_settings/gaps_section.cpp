/*
 * Edits the spacing at the grid lines of a font and shows it as one row per line. A press on a
 * preset or on a row's stepper changes the document through writeOperation and then runs wrote_;
 * neither handler redraws the rows, so the new values appear when the owner calls showDocument.
 * The free functions hold the rules for values and wording, and the view adds widgets around them.
 * Both axes share one path through the code, with GapAxis choosing the list in the font and the
 * entry in groups_.
 */
#include "screens/font_settings/gaps_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "library/font_version_store.h"
#include "ui/form_kit.h"
#include "ui/studio_colors.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace font_settings {

namespace {

void stepGap(const FontBinding& font, GapAxis axis, std::int64_t index, double step) {
  // The old value is read inside the operation, so a step starts from what the document holds and
  // not from the text in the row. A gap of 0.5 stepped up asks for 0.75; stepped down from 0 it
  // asks for -0.25, and the document's setter applies its lower limit.
  writeOperation(font, [&](PixelFontDocument& d) {
    const std::vector<double>& gaps = gapsOf(d, axis);
    // A row can outlive its line when the grid shrinks, so an index outside the list changes
    // nothing. The negative test comes first because the cast would turn -1 into a huge number.
    if (index < 0 || static_cast<std::uint64_t>(index) >= gaps.size()) return;
    const double value = gaps[static_cast<std::size_t>(index)] + step;
    if (axis == GapAxis::columns) {
      d.setColumnGap(index, value);
    } else {
      d.setRowGap(index, value);
    }
  });
}

}  // namespace

std::string gapPresetTitle(GapPreset preset) {
  switch (preset) {
    case GapPreset::none:
      return "None";
    case GapPreset::seam:
      return "Seam";
    case GapPreset::wide:
      return "Wide";
    case GapPreset::pairs:
      return "Pairs";
  }
  return {};
}

void clearGaps(PixelFontDocument& font) {
  // A row of n cells has n + 1 lines, counting both margins: a width of 8 gives 9 gaps. A negative
  // size counts as 0 and still leaves one line.
  const auto lines = [](std::int64_t cells) { return static_cast<std::size_t>(std::max<std::int64_t>(cells, 0)) + 1; };
  font.columnGaps.assign(lines(font.gridWidth), 0.0);
  font.rowGaps.assign(lines(font.gridHeight), 0.0);
  font.touch();
}

void applyGapPreset(const FontBinding& font, GapPreset preset) {
  writeOperation(font, [preset](PixelFontDocument& d) {
    switch (preset) {
      case GapPreset::none:
        return clearGaps(d);
      case GapPreset::seam:
        return d.setUniformGaps(0.25);
      case GapPreset::wide:
        return d.setUniformGaps(0.5);
      case GapPreset::pairs:
        return d.setPairedGaps(0.5);
    }
  });
}

std::string gapGroupTitle(GapAxis axis) { return axis == GapAxis::columns ? "Columns" : "Rows"; }

const std::vector<double>& gapsOf(const PixelFontDocument& font, GapAxis axis) {
  return axis == GapAxis::columns ? font.columnGaps : font.rowGaps;
}

std::string gapLabel(std::int64_t index, std::int64_t count, std::string_view title) {
  // The title stands in for the axis here, so the comparison has to match the wording of
  // gapGroupTitle; otherwise the row margins would be called left and right.
  const bool rows = title == "Rows";
  // Index 0 is tested before the far end, so a list with a single line shows the leading margin.
  // With 9 lines, index 3 reads "3 | 4", the cells on either side counted from 1, and index 8 is
  // the closing margin.
  if (index == 0) return rows ? "Margin top" : "Margin left";
  if (index == count - 1) return rows ? "Margin bottom" : "Margin right";
  return std::to_string(index) + " | " + std::to_string(index + 1);
}

std::string gapCountText(const std::vector<double>& gaps) {
  // The comparison with zero is exact. Quarter steps have exact binary values, so 0.25 stepped
  // down once is really 0 and drops out of the count.
  const auto count = std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap != 0; });
  if (count == 0) return "ohne";
  if (count == 1) return "1 Fuge";
  return std::to_string(count) + " Fugen";
}

std::string gapValueText(double gap) { return gap == 0 ? "0" : FontVersionStore::formatNumber(gap); }

void incrementGap(const FontBinding& font, GapAxis axis, std::int64_t index) { stepGap(font, axis, index, 0.25); }
void decrementGap(const FontBinding& font, GapAxis axis, std::int64_t index) { stepGap(font, axis, index, -0.25); }

std::string cutWidthValueText(const PixelFontDocument& font) { return QLocale().toString(font.cutWidth, 'f', 2).toStdString(); }

}  // namespace font_settings

namespace fs = font_settings;

GapsSectionView::GapsSectionView(FontBinding font, std::function<void()> wrote, QWidget* parent)
    : QWidget(parent), font_(std::move(font)), wrote_(std::move(wrote)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  QStringList titles;
  for (fs::GapPreset preset : fs::allGapPresets) titles << QString::fromStdString(fs::gapPresetTitle(preset));
  column->addWidget(presetButtonRow(
      titles,
      [this](int index) {
        // The button's index is used directly as an index into allGapPresets, which works because
        // the titles were collected in that same order.
        fs::applyGapPreset(font_, fs::allGapPresets[static_cast<std::size_t>(index)]);
        wrote_();
      },
      &presets_));
  for (fs::GapAxis axis : fs::allGapAxes) {
    groups_[static_cast<std::size_t>(axis)] = makeGroup(axis);
    column->addWidget(groups_[static_cast<std::size_t>(axis)].group);
    // A group's rows (a label pair and a stepper per grid line, dozens on a large grid) are
    // made when it is first opened: closed, it shows only its count word.
    connect(groups_[static_cast<std::size_t>(axis)].group, &FormDisclosureGroup::expandedChanged, this, [this](bool expanded) {
      if (expanded) showDocument(font_.get());
    });
  }
  // Both groups have to exist by now, since showDocument touches the two of them on every call.
  showDocument(font_.get());
}

GapsSectionView::Group GapsSectionView::makeGroup(fs::GapAxis axis) {
  Group made;
  made.rowsBox = new QWidget;
  auto* rows = new QVBoxLayout(made.rowsBox);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  made.group = new FormDisclosureGroup(QString::fromStdString(fs::gapGroupTitle(axis)), made.rowsBox, this);
  // The label: the title, flexible space and the count word, which sums the group up while closed.
  made.count = sectionLabel(QString(), TextStyle::callout, true, made.group);
  auto* layout = static_cast<QVBoxLayout*>(made.group->layout());
  // Taking the toggle out of the layout neither deletes it nor changes its parent; it then moves
  // into a horizontal line with the count, placed at index 0 so that it stays above the rows.
  layout->removeWidget(made.group->toggle());
  auto* label = new QHBoxLayout;
  label->addWidget(made.group->toggle());
  label->addStretch(1);
  label->addWidget(made.count);
  layout->insertLayout(0, label);
  return made;
}

void GapsSectionView::showDocument(const PixelFontDocument& font) {
  for (fs::GapAxis axis : fs::allGapAxes) {
    Group& g = groups_[static_cast<std::size_t>(axis)];
    const std::vector<double>& gaps = fs::gapsOf(font, axis);
    const std::string title = fs::gapGroupTitle(axis);
    g.count->setText(QString::fromStdString(fs::gapCountText(gaps)));
    // A closed group that was never opened gets its count and nothing more. Once its rows exist
    // they are updated even while it is closed, so reopening does not reveal old values.
    if (!g.group->isExpanded() && g.rows.empty()) continue;
    g.shown = gaps.size();
    showLineRows(
        g.rows, g.rowsBox, g.shown,
        [this, axis](std::int64_t index, int direction) {
          if (direction > 0) {
            fs::incrementGap(font_, axis, index);
          } else {
            fs::decrementGap(font_, axis, index);
          }
          wrote_();
        },
        [&](const LineRow& row, std::int64_t index) {
          const double gap = gaps[static_cast<std::size_t>(index)];
          showLine(row, fs::gapLabel(index, static_cast<std::int64_t>(gaps.size()), title), fs::gapValueText(gap), gap != 0);
        });
  }
}

std::vector<LineRow> GapsSectionView::shownRows(fs::GapAxis axis) const {
  const Group& g = groups_[static_cast<std::size_t>(axis)];
  // After a grid shrinks, rows can hold more entries than are in use, so the copy ends at shown,
  // which is 0 before the first opening.
  return {g.rows.begin(), g.rows.begin() + static_cast<std::ptrdiff_t>(g.shown)};
}

}  // namespace kadrill

#include "moc_gaps_section.cpp"
