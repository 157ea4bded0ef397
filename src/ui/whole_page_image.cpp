#include "ui/whole_page_image.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

namespace kadrill {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;
constexpr std::size_t smallPage = 4096;

struct Mapping {
  void* start = nullptr;
  std::size_t length = 0;
  // Every byte still reads as zero: no pixel of it was drawn on since it was mapped.
  bool clean = true;
};

// Mapped pixels wait here between one image and the next, resident: the next panel then draws on
// memory the kernel has backed already instead of faulting in and zeroing a fresh huge page, the
// largest part of a first slide's snapshot on a virtual machine. One is kept, the largest.
std::mutex spareLock;
Mapping spare;

std::size_t lengthFor(std::size_t bytes) {
  // Room to start the pixels on a huge page's boundary, so that the kernel can back them whole.
  return (bytes + hugePage - 1) / hugePage * hugePage + hugePage;
}

uchar* pixelsOf(const Mapping& mapping) {
  const auto address = reinterpret_cast<std::uintptr_t>(mapping.start);
  return reinterpret_cast<uchar*>((address + hugePage - 1) / hugePage * hugePage);
}

std::optional<Mapping> mapFresh(std::size_t bytes) {
  const std::size_t length = lengthFor(bytes);
  void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) return std::nullopt;
  Mapping mapping{start, length, true};
  uchar* pixels = pixelsOf(mapping);
  madvise(pixels, length - static_cast<std::size_t>(pixels - static_cast<uchar*>(start)), MADV_HUGEPAGE);
  return mapping;
}

// Keeps the larger of `mapping` and the spare and unmaps the other.
void keepOrUnmap(Mapping mapping) {
  {
    const std::lock_guard lock(spareLock);
    if (mapping.length > spare.length) std::swap(mapping, spare);
  }
  if (mapping.start) munmap(mapping.start, mapping.length);
}

void release(void* info) {
  auto* mapping = static_cast<Mapping*>(info);
  mapping->clean = false;
  keepOrUnmap(*mapping);
  delete mapping;
}

}  // namespace

QImage wholePageImage(QSize size, double devicePixelRatio) {
  QImage image;
  const auto bytesPerLine = static_cast<qsizetype>(size.width()) * 4;
  const auto bytes = static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(std::max(0, size.height()));
  if (bytes >= hugePage / 2) {
    std::optional<Mapping> mapping;
    {
      const std::lock_guard lock(spareLock);
      if (spare.length >= lengthFor(bytes)) mapping = std::exchange(spare, Mapping{});
    }
    if (mapping && !mapping->clean) std::memset(pixelsOf(*mapping), 0, bytes);
    if (!mapping) mapping = mapFresh(bytes);
    if (mapping) {
      // Zeros are transparent: every pixel is.
      image = QImage(pixelsOf(*mapping), size.width(), size.height(), bytesPerLine, QImage::Format_ARGB32_Premultiplied, release,
                     new Mapping(*mapping));
    }
  }
  if (image.isNull()) {
    image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
  }
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

void prepareWholePageImage(QSize size) {
  const auto bytes = static_cast<std::size_t>(std::max(0, size.width())) * 4 * static_cast<std::size_t>(std::max(0, size.height()));
  if (bytes < hugePage / 2) return;
  {
    const std::lock_guard lock(spareLock);
    if (spare.length >= lengthFor(bytes)) return;
  }
  std::optional<Mapping> mapping = mapFresh(bytes);
  if (!mapping) return;
  // Reading would map the shared zero page; a write makes the kernel back each page, a huge one at
  // the first write where it can.
  auto* pixels = pixelsOf(*mapping);
  for (std::size_t offset = 0; offset < bytes; offset += smallPage) static_cast<volatile uchar*>(pixels)[offset] = 0;
  keepOrUnmap(*mapping);
}

}  // namespace kadrill
