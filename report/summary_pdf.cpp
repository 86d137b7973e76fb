// SPDX-License-Identifier: GPL-3.0-or-later
// The printable festival report drawn with cairo: the same drawing makes the
// PDF pages and the images the window shows.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fill.h"
#include "program_texts.h"
#include "shown_text.h"
#include "summary_formats.h"

namespace ferli::report {

namespace {

constexpr double kPageWidth = 595.28;  // A4 in points
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 50;
constexpr double kRowHeight = 16;
// Page 0 takes fewer tenants because the title, the key figures and the findings stand above its
// table. TenantPages and DrawTenantPage must use the same two limits, or tenants would be skipped
// or printed twice.
constexpr int kTenantsFirstPage = 30;
constexpr int kTenantsPerPage = 42;
constexpr std::size_t kTopArticles = 10;

namespace fs = texts::festival_summary;
using texts::Fill;

// An empty tenant is a valid key of the totals and gets a readable label only here, when printed.
std::string TenantName(const std::string& tenant) { return tenant.empty() ? std::string(fs::kNoTenantText) : tenant; }

// Thin drawing layer over a cairo context that it borrows and does not destroy. Font and colour
// stay set until changed, and measuring uses the current font, so call Font before Advance,
// Fitted, RightText or CentredText. Coordinates are points from the top left corner, and y of a
// text is its baseline.
class Painter {
 public:
  explicit Painter(cairo_t* cr) : cr_(cr) {
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  }

  void Font(double size, bool bold) {
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
  }
  void Colour(double r, double g, double b) { cairo_set_source_rgb(cr_, r, g, b); }
  // Every text reaches cairo through ShownText: a single byte that is no
  // UTF-8 puts cairo into its error state, and it draws nothing after it.
  void Text(double x, double y, const std::string& text) {
    cairo_move_to(cr_, x, y);
    cairo_show_text(cr_, ShownText(text).c_str());
  }
  void RightText(double right, double y, const std::string& text) { Text(right - Advance(text), y, text); }
  void CentredText(double centre, double y, const std::string& text) { Text(centre - Advance(text) / 2, y, text); }
  // The text, cut between characters and ended with "…" where it is wider
  // than width.
  std::string Fitted(const std::string& text, double width) {
    // Cleaned first, so that the loop below can rely on valid UTF-8 when it looks for character
    // borders. Cleaning the result again in Text changes nothing.
    std::string base = ShownText(text);
    if (Advance(base) <= width) return base;
    while (!base.empty()) {
      // The last character: its continuation bytes, then its first byte.
      while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80) base.pop_back();
      // For a final "é" (C3 A9) the inner loop takes A9 and this line takes C3, so no half
      // character is left behind.
      if (!base.empty()) base.pop_back();
      const std::string cut = base + "\xE2\x80\xA6";
      if (Advance(cut) <= width) return cut;
    }
    // Reached when even the lone ellipsis is wider than width; it is returned all the same, so the
    // caller must leave room for it.
    return "\xE2\x80\xA6";
  }
  double Advance(const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, ShownText(text).c_str(), &extents);
    // The advance, unlike the inked width, includes blanks at the ends, so aligned texts line up
    // by their full length.
    return extents.x_advance;
  }
  void Box(double x, double y, double w, double h) {
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
  }
  void Line(double x1, double y1, double x2, double y2) {
    // In user units, so a page image scales the line along with everything else.
    cairo_set_line_width(cr_, 0.6);
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    cairo_stroke(cr_);
  }

 private:
  cairo_t* cr_;
};

// "1 Kasse", "3 Kassen".
std::string Counted(uint64_t count, std::string_view one, std::string_view many) {
  // The singular text is used as it stands, without a count filled in; 0 takes the plural.
  return count == 1 ? std::string(one) : Fill(many, {{"count", std::to_string(count)}});
}

int TenantPages(const Summary& summary) {
  const int tenants = static_cast<int>(summary.tenants.size());
  if (tenants <= kTenantsFirstPage) return 1;
  // Rounds up: 31 tenants give 1 + 42 / 42 = 2 pages, 72 still give 2 (83 / 42 is 1), and 73 give
  // 3 (84 / 42 is 2).
  return 1 + (tenants - kTenantsFirstPage + kTenantsPerPage - 1) / kTenantsPerPage;
}

void Footer(Painter& p, int page, int pages) {
  p.Font(8, false);
  p.Colour(0.4, 0.4, 0.4);
  // page counts from 0 inside the code and from 1 in print.
  p.CentredText(kPageWidth / 2, kPageHeight - 25,
                Fill(fs::kPage, {{"page", std::to_string(page + 1)}, {"pages", std::to_string(pages)}}));
}

// Totals per tenant; the first page also carries the title and the findings.
void DrawTenantPage(Painter& p, const Summary& summary, int page) {
  // y runs down the page as the baseline of the next line; each block moves it on, so the table
  // starts lower when there are findings.
  double y = kMargin;
  int first = 0;
  int count = kTenantsFirstPage;
  if (page == 0) {
    p.Colour(0, 0, 0);
    p.Font(20, true);
    y += 10;
    p.Text(kMargin, y, std::string(fs::kReportTitle));
    p.Font(10, false);
    y += 22;
    // Without any time or receipt there is no period to print, and the line takes no space.
    if (summary.firstTime != 0 || summary.festival.receipts != 0) {
      p.Text(kMargin, y,
             Fill(fs::kPrintedPeriod,
                  {{"from", DateText(summary.firstTime) + " " + TimeText(summary.firstTime).substr(0, 5)},
                   {"to", DateText(summary.lastTime) + " " + TimeText(summary.lastTime).substr(0, 5)}}));
      y += 14;
    }
    p.Text(kMargin, y,
           Fill(fs::kPrintedCounts,
                {{"registers", Counted(summary.registers.size(), fs::kPrintedRegister, fs::kPrintedRegisters)},
                 {"readouts", Counted(summary.readouts.size(), fs::kPrintedReadout, fs::kPrintedReadouts)},
                 {"receipts", Counted(summary.festival.receipts, fs::kPrintedReceipt, fs::kPrintedReceipts)},
                 {"sales", EuroAmount(summary.festival.Sales())}}));
    y += 20;
    if (!summary.findings.empty()) {
      p.Colour(0.75, 0, 0);
      p.Font(11, true);
      p.Text(kMargin, y, std::string(fs::kPrintedChecks));
      y += 14;
      p.Font(8, false);
      std::size_t shown = 0;
      for (const Finding& finding : summary.findings) {
        // The ninth finding is not printed itself but replaced by the number left over: with 11
        // findings, 8 are shown and the line says 3.
        if (++shown > 8) {
          p.Text(kMargin, y, Fill(fs::kMoreFindings, {{"count", std::to_string(summary.findings.size() - 8)}}));
          y += 11;
          break;
        }
        // Two lines at most for a finding; the rest is cut.
        const double width = kPageWidth - 2 * kMargin;
        const std::string full = ShownText("! " + finding.german);
        std::string line = p.Fitted(full, width);
        const std::string ellipsis = "\xE2\x80\xA6";
        // Fitted tells of a cut only by the ellipsis at the end, so that ending decides between
        // one line and two.
        if (line.size() > ellipsis.size() &&
            line.compare(line.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0) {
          line.resize(line.size() - ellipsis.size());
          const std::size_t cut = line.rfind(' ');
          // Breaks at the last blank instead of inside a word. The blank after the leading "!" is
          // at position 1 and does not count, as breaking there would leave the mark alone on its
          // line.
          if (cut != std::string::npos && cut > 2) line.resize(cut);
          p.Text(kMargin, y, line);
          y += 11;
          // Without the ellipsis, line is an exact prefix of full, so its length in bytes is where
          // the second line starts. This holds because full has already been through ShownText.
          std::string rest = full.substr(line.size());
          if (rest.starts_with(' ')) rest.erase(0, 1);
          p.Text(kMargin + 8, y, p.Fitted(rest, width - 8));
        } else {
          p.Text(kMargin, y, line);
        }
        y += 11;
      }
      y += 10;
    }
  } else {
    // Page 1 starts at tenant 30, page 2 at tenant 72, counted from 0.
    first = kTenantsFirstPage + (page - 1) * kTenantsPerPage;
    count = kTenantsPerPage;
  }

  p.Colour(0, 0, 0);
  p.Font(13, true);
  p.Text(kMargin, y + 4, std::string(page == 0 ? fs::kPerTenant : fs::kPerTenantContinued));
  y += 24;
  // Right edges of the amount columns. They serve the headings, the rows and the total alike, so
  // the headings and both values arrays must keep to these four.
  const double columns[] = {330, 400, 470, kPageWidth - kMargin};
  p.Font(9, true);
  p.Text(kMargin, y, std::string(fs::kTenant));
  for (std::size_t c = 0; c < fs::kTenantColumns.size(); ++c)
    p.RightText(columns[c], y, std::string(fs::kTenantColumns[c]));
  y += 5;
  p.Line(kMargin, y, kPageWidth - kMargin, y);
  y += kRowHeight - 4;
  p.Font(9, false);
  int index = 0;
  // Walks the whole map on each page and prints only its own window. The map's order is the same
  // on each call, so the pages join without gaps.
  for (const auto& [tenant, t] : summary.tenants) {
    if (index >= first && index < first + count) {
      const bool complete = summary.TenantJournalComplete(tenant);
      // The name shares its space with the right-aligned goods amount and, if needed, the journal
      // mark. It gets 330 - 50 - 80 = 200 points, or 130 with the mark; then it ends by 180 and
      // the mark has the space up to its right edge at 255.
      p.Text(kMargin, y, p.Fitted(TenantName(tenant), columns[0] - kMargin - (complete ? 80 : 150)));
      if (!complete) {
        p.Colour(0.75, 0, 0);
        p.RightText(columns[0] - 75, y, std::string(fs::kPrintedJournalIncomplete));
        p.Colour(0, 0, 0);
      }
      const int64_t values[] = {t.goods, t.deposit, t.commission, t.Remainder()};
      for (int c = 0; c < 4; ++c) p.RightText(columns[c], y, EuroAmount(values[c]));
      y += kRowHeight;
    }
    ++index;
  }
  // True only on the last tenant page: with 40 tenants, page 0 covers 30 and goes without a total,
  // page 1 reaches 72 and prints it.
  if (first + count >= static_cast<int>(summary.tenants.size())) {
    // y is already one row past the last tenant, so this puts the rule 4 points below that
    // tenant's baseline.
    p.Line(kMargin, y - kRowHeight + 4, kPageWidth - kMargin, y - kRowHeight + 4);
    y += 2;
    p.Font(9, true);
    p.Text(kMargin, y, std::string(fs::kPrintedTotal));
    const Totals& f = summary.festival;
    const int64_t values[] = {f.goods, f.deposit, f.commission, f.Remainder()};
    for (int c = 0; c < 4; ++c) p.RightText(columns[c], y, EuroAmount(values[c]));
  }
}

// Sales per hour as bars, then per Theke and the top articles.
void DrawChartPage(Painter& p, const Summary& summary) {
  double y = kMargin + 10;
  p.Colour(0, 0, 0);
  p.Font(13, true);
  p.Text(kMargin, y, std::string(fs::kPerHour));
  y += 16;
  const double chartTop = y;
  const double chartHeight = 200;
  const double chartLeft = kMargin + 45;
  const double chartWidth = kPageWidth - kMargin - chartLeft;
  // Starts at 1 cent, so the divisions below work when there are no hours or none with positive
  // sales.
  int64_t highest = 1;
  for (const auto& [hour, t] : summary.hours) highest = std::max(highest, t.Sales());
  p.Font(7, false);
  for (int step = 0; step <= 4; ++step) {
    // y grows downwards, so step 0 is the base line and step 4 the top, labelled with the highest
    // hour.
    const double at = chartTop + chartHeight - chartHeight * step / 4;
    p.Colour(0.8, 0.8, 0.8);
    p.Line(chartLeft, at, chartLeft + chartWidth, at);
    p.Colour(0.3, 0.3, 0.3);
    p.RightText(chartLeft - 4, at + 3, EuroAmount(highest * step / 4));
  }
  // At least one slot, or an empty festival would divide by zero.
  const std::size_t bars = std::max<std::size_t>(summary.hours.size(), 1);
  const double slot = chartWidth / static_cast<double>(bars);
  // Keeps hour labels at least 28 points apart. With 48 hours a slot is about 9.4 points wide, 28
  // / 9.4 is cut to 2, plus 1 makes every third bar labelled.
  const std::size_t labelEvery = std::max<std::size_t>(1, static_cast<std::size_t>(28.0 / slot) + 1);
  std::size_t i = 0;
  for (const auto& [hour, t] : summary.hours) {
    // An hour whose cancellations outweigh its sales has a negative sum and gets a bar of no
    // height, not one hanging below the base line.
    const double height =
        chartHeight * static_cast<double>(std::max<int64_t>(t.Sales(), 0)) / static_cast<double>(highest);
    p.Colour(0.20, 0.42, 0.68);
    // The slot is the entry's place in the map, not its clock time, so hours without an entry
    // leave no gap. The bar fills 76 % of the slot, with 12 % free on either side.
    p.Box(chartLeft + slot * static_cast<double>(i) + slot * 0.12, chartTop + chartHeight - height, slot * 0.76,
          height);
    if (i % labelEvery == 0) {
      p.Colour(0.2, 0.2, 0.2);
      p.CentredText(chartLeft + slot * (static_cast<double>(i) + 0.5), chartTop + chartHeight + 10,
                    TimeText(hour).substr(0, 2));
    }
    ++i;
  }
  // Leaves room for the hour labels, which stand 10 points under the chart.
  y = chartTop + chartHeight + 32;

  p.Colour(0, 0, 0);
  p.Font(13, true);
  p.Text(kMargin, y, std::string(fs::kPerTheke));
  y += 18;
  int64_t thekeHighest = 1;
  for (const auto& [theke, t] : summary.theken) thekeHighest = std::max(thekeHighest, t.Sales());
  std::size_t shown = 0;
  for (const auto& [theke, t] : summary.theken) {
    // The map is ordered by number, so the 15 lowest numbers are shown, not the 15 best sellers.
    // The limit keeps the page in bounds: the rows run from 326 to 521, and the ten articles after
    // them end above 702, clear of the footer at about 817.
    if (++shown > 15) break;
    p.Colour(0, 0, 0);
    p.Font(9, false);
    p.Text(kMargin, y, Fill(fs::kThekeNumber, {{"theke", std::to_string(theke)}}));
    p.RightText(kMargin + 160, y, EuroAmount(t.Sales()));
    // The scale comes from all Theken, including those past the fifteenth, so the longest bar
    // shown may stay short of 280 points.
    const double width =
        280.0 * static_cast<double>(std::max<int64_t>(t.Sales(), 0)) / static_cast<double>(thekeHighest);
    p.Colour(0.30, 0.62, 0.36);
    p.Box(kMargin + 170, y - 8, width, 9);
    y += 13;
  }
  y += 16;

  p.Colour(0, 0, 0);
  p.Font(13, true);
  p.Text(kMargin, y, std::string(fs::kTopArticles));
  y += 18;
  // Ranked by goods: a deposit is handed back, so a deposit article that
  // outsells every drink would say nothing about the festival.
  std::vector<std::pair<std::string, const Totals*>> ranked;
  for (const auto& [name, t] : summary.articles) {
    // Keeps pointers into the summary instead of copying the totals; they are used only within
    // this call, while the summary stays unchanged.
    if (t.goods > 0) ranked.emplace_back(name, &t);
  }
  // Stable, so articles with equal goods stay in the map's name order and the ranking is the same
  // in each drawing.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.second->goods > b.second->goods; });
  p.Font(9, true);
  p.Text(kMargin, y, std::string(fs::kArticle));
  p.RightText(kMargin + 300, y, std::string(fs::kUnits));
  p.RightText(kPageWidth - kMargin, y, std::string(fs::kGoods));
  y += 5;
  p.Line(kMargin, y, kPageWidth - kMargin, y);
  y += 12;
  p.Font(9, false);
  for (std::size_t k = 0; k < ranked.size() && k < kTopArticles; ++k) {
    // Only the name is fitted; the rank in front comes on top of the 220 points, which still
    // leaves space before the units.
    p.Text(kMargin, y, std::to_string(k + 1) + ". " + p.Fitted(ranked[k].first, 220));
    p.RightText(kMargin + 300, y, std::to_string(ranked[k].second->units));
    p.RightText(kPageWidth - kMargin, y, EuroAmount(ranked[k].second->goods));
    y += 13;
  }
}

void DrawReportPage(cairo_t* cr, const Summary& summary, int page) {
  Painter p(cr);
  // The white ground must come first: a new image surface is transparent, and painting later would
  // cover the page.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const int pages = PdfPageCount(summary);
  // The tenant pages come first and the chart page is the one after them. The caller keeps page
  // below PdfPageCount; a larger number would draw the chart again.
  if (page < TenantPages(summary)) {
    DrawTenantPage(p, summary, page);
  } else {
    DrawChartPage(p, summary);
  }
  Footer(p, page, pages);
}

}  // namespace

// The chart page is always there, so even an empty summary has 2 pages.
int PdfPageCount(const Summary& summary) { return TenantPages(summary) + 1; }

bool WritePdf(const std::string& path, const Summary& summary, std::string& error) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPageWidth, kPageHeight);
  // cairo returns a surface object even when it fails, so the status tells of the failure and the
  // object still has to be destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, std::string(fs::kReportTitle).c_str());
  cairo_t* cr = cairo_create(surface);
  const int pages = PdfPageCount(summary);
  for (int page = 0; page < pages; ++page) {
    DrawReportPage(cr, summary, page);
    // Ends the page and starts a blank one; without it the pages would be drawn over each other.
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes out what is still pending, so an error such as a full disk may show only now.
  // The status is therefore read after this call and before the surface is destroyed.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

PageImage DrawPage(const Summary& summary, int page, int width) {
  PageImage image;
  // A request out of range gives an empty image with width 0. The upper limit bounds the memory:
  // 8000 pixels wide means 11314 high, about 362 MB at 4 bytes a pixel.
  if (width <= 0 || width > 8000 || page < 0 || page >= PdfPageCount(summary)) return image;
  image.width = width;
  // Rounded to the nearest pixel: a width of 800 gives 1131.4 and so 1131 rows.
  image.height = static_cast<int>(width * kPageHeight / kPageWidth + 0.5);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    // A fresh empty image, as the one above already carries a width and height without pixels.
    return {};
  }
  cairo_t* cr = cairo_create(surface);
  // One factor for both axes, so the drawing code keeps working in points and the proportions
  // match the PDF.
  cairo_scale(cr, width / kPageWidth, width / kPageWidth);
  DrawReportPage(cr, summary, page);
  cairo_destroy(cr);
  // Drawing may still be pending until the flush, so it comes before the pixels are read.
  cairo_surface_flush(surface);
  // Taken from cairo, which sets the row length; the reader must step by stride and not by width
  // times 4.
  image.stride = cairo_image_surface_get_stride(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  // Copied because the pixels belong to the surface and are gone once it is destroyed below.
  image.pixels.assign(data, data + static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height));
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace ferli::report

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps a font pattern of cairo's font faces for the whole run
// and frees it only in its own shutdown, which a program that draws with Qt
// beside cairo must not call. The leak checker is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
