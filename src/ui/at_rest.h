#pragma once
// Work done once, ahead of the user, at a moment when the user has left the keyboard and mouse
// alone for a while: what the first use of some part of the application would otherwise do after
// the user's click (the file dialog's icon theme), done in time nobody waits on, and never between
// two keys of a word.

#include <QFont>
#include <chrono>
#include <functional>
#include <vector>

class QObject;

namespace kadrill {

// How long the user must leave the keyboard and mouse alone before such work runs: long enough
// that what the last input or the event that asked for the work set going has been drawn and the
// window is still.
inline constexpr std::chrono::milliseconds restBeforeWorkAhead = std::chrono::seconds(5);

// The pause the application's event loop gets between any two steps of such work, wherever they
// come from: what arrived meanwhile (a screen reader's question, a repaint) is answered before the
// next step, so no step holds the application longer than itself.
inline constexpr std::chrono::milliseconds pauseBetweenStepsAhead{20};

// Work ahead cut into steps, each short enough to run between two events without being felt.
using StepsAhead = std::vector<std::function<void()>>;

// Runs the steps once each, in order, on this thread, after `rest` without a key, a click, the
// wheel or a text input anywhere in the application; any of them starts the wait again, before any
// step still to run. Nothing more runs when `owner` goes first.
void runOnceAtRest(QObject* owner, StepsAhead steps, std::chrono::milliseconds rest = restBeforeWorkAhead);
void runOnceAtRest(QObject* owner, std::function<void()> work, std::chrono::milliseconds rest = restBeforeWorkAhead);

// Runs the steps at once, one after the other.
void runAll(const StepsAhead& steps);

// Draws, off the screen, the characters a screen's texts are made of (the printable ASCII and the
// signs its labels use) in each of the fonts, as a screen of the pixel ratio draws them: the first
// showing of the screen then finds each font loaded and its glyphs rendered in the process's
// glyph caches, instead of rasterising them after the click. The pixels drawn are the same. A step
// for each font.
StepsAhead drawGlyphsAhead(const std::vector<QFont>& fonts, double pixelRatio);

}  // namespace kadrill
