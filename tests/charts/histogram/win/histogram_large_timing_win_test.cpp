// The paint of a histogram of 100,000 activities over two years by week on a
// GDI bitmap fits in a frame under Wine; its repaint after a change of an
// activity (with the computation it needs) shows the change within 50 ms.
// The times, and that of a refresh from a fresh contract, are printed.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "charts/histogram/histogram_cell_host.h"
#include "charts/histogram/histogram_frame.h"
#include "charts/histogram/large_project.h"
#include "platform/vudure/win/gdi_canvas.h"

namespace {

using histogram_test::Bench_project;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double total(Histogram_cell_host& host) {
  double sum = 0;
  for (const Histogram_series& s : host.frame().cost().data().series)
    for (const variant& v : s.values) sum += v.to_double();
  return sum;
}

TEST(Histogram_large_project, APaintFitsInAFrameAndARepaintAfterAChangeShowsIt) {
  Bench_project p;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 1200, 300);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  LARGE_INTEGER frequency{}, a{}, b{};
  ::QueryPerformanceFrequency(&frequency);
  const auto milliseconds = [&] { return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / frequency.QuadPart; };
  kernel::qItem* first = p.project->get_collection("Activities")->GetItemAtPos(0);
  for (const char* name : {"days", "crews"}) {
    SCOPED_TRACE(name);
    Histogram_cell_host host(Histogram_services{&p.library, &p.store, &p.evaluator, {}});
    host.open(name, p.project);
    host.set_size(1200, 300);
    Gdi_canvas canvas(dc);
    ASSERT_TRUE(host.compute(&canvas)) << host.error();
    const bool cost = histogram_mode::is_cost(host.frame().mode());
    std::vector<double> paints, repaints, refreshes;
    for (int i = 0; i < 5; ++i) {
      const double before = total(host);
      ::QueryPerformanceCounter(&a);
      host.draw(canvas);
      ::GdiFlush();
      ::QueryPerformanceCounter(&b);
      paints.push_back(milliseconds());
      const double duration = first->get_property_num("Duration");
      ASSERT_TRUE(p.store.set_property(*first, "Duration", kernel::Property_value(duration + 1)));
      // as the store server tells the cell
      host.on_property_changed(*first, 0, kernel::Property_value(duration), kernel::Property_value(duration + 1));
      ::QueryPerformanceCounter(&a);
      ASSERT_TRUE(host.update(&canvas)) << host.error();
      host.draw(canvas);
      ::GdiFlush();
      ::QueryPerformanceCounter(&b);
      repaints.push_back(milliseconds());
      // a day more of the first activity's duration: one more working day
      if (cost) {
        EXPECT_DOUBLE_EQ(total(host), before + 1);
      }
      // the "Refresh" button: a fresh contract, its rows collected again
      ::QueryPerformanceCounter(&a);
      ASSERT_TRUE(host.refresh(&canvas)) << host.error();
      host.draw(canvas);
      ::GdiFlush();
      ::QueryPerformanceCounter(&b);
      refreshes.push_back(milliseconds());
    }
    std::printf("histogram %s of 100,000 activities by week: paint %.2f ms, repaint after a change %.2f ms, "
                "refresh and paint %.2f ms (medians)\n",
                name, median(paints), median(repaints), median(refreshes));
    EXPECT_LT(median(paints), 16.7);
    EXPECT_LT(median(repaints), 50.0);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

}  // namespace
