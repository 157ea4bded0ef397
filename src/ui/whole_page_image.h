#pragma once
// An image for a drawing as large as a panel or a sheet, made where a first opening needs one.
// Its pixels are mapped afresh and asked of the kernel as huge pages: touching a fresh window-high
// buffer otherwise takes one page fault per 4 KiB, hundreds of them, and on a virtual machine each
// costs several microseconds of the main thread.

#include <QImage>
#include <QSize>

namespace kadrill {

// A premultiplied ARGB image of `size` device pixels with the ratio set, every pixel transparent;
// a plain QImage where the memory cannot be had that way.
QImage wholePageImage(QSize size, double devicePixelRatio);

}  // namespace kadrill
