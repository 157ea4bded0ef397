#pragma once
// Reads the bytes of a picture file straight into a bitmap no larger than a given size, upright,
// decoded from the full image (never from a preview the file embeds). Keeps no state: runs on any
// thread (QImage only, no pixmaps).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace kadrill::Platform {

// The most memory one decode may take by default, in megabytes. Only formats without a scaled
// decode (BMP, GIF, …) come near it: they decode the full picture before it is scaled.
inline constexpr int defaultAllocationLimitMegabytes = 256;

// The picture with its longer side at most `maxPixelSize` (never enlarged), its proportions kept
// and its orientation tag applied. PNG (of every colour type and depth) and JPEG are decoded
// straight to the reduced size, so a picture of any dimensions comes back with memory bounded by
// the output. Other formats (BMP, GIF, TIFF, …) are decoded at their own depth (a 1-bit picture
// takes one bit a pixel) and reduced a band of rows at a time, so only the decode itself counts
// against the allocation limit. Nothing for bytes that are no picture and for a maximum below 1;
// nothing either for a picture whose decode would pass the limit, and then `refusal`, when
// given, receives the sentence that says why.
std::optional<QImage> downsampledImage(const QByteArray& bytes, int maxPixelSize,
                                       int allocationLimitMegabytes = defaultAllocationLimitMegabytes, QString* refusal = nullptr);

}  // namespace kadrill::Platform
