#pragma once
// Reads the bytes of a picture file straight into a bitmap no larger than a given size, upright,
// decoded from the full image (never from a preview the file embeds). Keeps no state: runs on any
// thread (QImage only, no pixmaps).

#include <QByteArray>
#include <QImage>
#include <optional>

namespace kadrill::Platform {

// The most memory one decode may take by default, in megabytes.
inline constexpr int defaultAllocationLimitMegabytes = 256;

// The picture with its longer side at most `maxPixelSize` (never enlarged), its proportions kept
// and its orientation tag applied. Nothing for bytes that are no picture, for a maximum below 1
// and for pictures whose full decode would take more than the allocation limit.
std::optional<QImage> downsampledImage(const QByteArray& bytes, int maxPixelSize,
                                       int allocationLimitMegabytes = defaultAllocationLimitMegabytes);

}  // namespace kadrill::Platform
