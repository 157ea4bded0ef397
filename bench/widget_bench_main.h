#pragma once
// The main of a benchmark that builds widgets: one QApplication, set up as the application sets
// itself up, on the offscreen platform unless QT_QPA_PLATFORM asks for another.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "ui/application_setup.h"

namespace kadrill {

inline int runWidgetBenchmarks(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  setUpApplication(application);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace kadrill
