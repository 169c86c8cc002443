/*
 * Lays a report out page by page: each page gets a PageRun that reads its band's connection row by
 * row. The run places the page's own items and a header row on every sheet, adds one text per
 * column for each data row, and starts a new sheet when the next row would cross the bottom margin
 * or the band's row limit. All runs share one Values copy and append to one sheet list, so a later
 * page's texts see values changed by earlier pages' connection events. Once every page has run,
 * layout numbers the sheets and fills the page-number texts, since those need the final sheet
 * count.
 */
#include "reports/layout.h"

#include <algorithm>

namespace reports {

namespace {

// One point is 1/72 inch and an inch is 25.4 mm, so 12 pt gives about 4.23 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kCellPadding = 1.0;  // millimetres between a column's edge and its text

std::string replaceAll(std::string text, std::string_view from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again; "%1 / %2" with "%1" replaced by "3" gives "3 / %2".
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

class PageRun {
public:
    PageRun(const Page& page, Values& values, std::vector<Sheet>& sheets)
        : page_(page), values_(values), sheets_(sheets)
    {
    }

    // The first row is read before startSheet so that Field-bound page items on the first sheet
    // show it. In the loop, currentRow_ is set before any break, so a new sheet's page items show
    // the row that moves onto it. The connection advances before validateRow, so the context knows
    // whether this row is the last.
    void run()
    {
        const Band* band = page_.band.get();
        DataConnection* connection = band ? band->connection.get() : nullptr;
        // The fit check throws before the connection is opened or any event runs.
        if (band)
            checkBandFits(*band);
        if (connection) {
            connection->open();
            connection->onOpen(values_);
            if (!connection->eof())
                currentRow_ = connection->current();
        }
        startSheet();
        // A page without a connection yields exactly one sheet: its items, plus the header row and
        // rules when it has a band.
        if (!connection) {
            finishSheet();
            return;
        }
        std::size_t index = 0;
        while (!connection->eof()) {
            Row row = connection->current();
            currentRow_ = row;
            connection->next();
            RowContext context{row, index++, connection->eof(), values_};
            connection->validateRow(context);
            if (!rowFits())
                breakSheet();
            placeRow(row);
        }
        finishSheet();
    }

private:
    // The band needs room for its header and at least one data row above the bottom margin, so
    // each sheet break makes progress. With top 40 and rowHeight 7, that is 54 mm. The 1e-9
    // absorbs rounding in millimetre sums.
    void checkBandFits(const Band& band) const
    {
        const double bottom = page_.setup.sheetHeight() - page_.setup.marginBottom;
        if (band.rowHeight <= 0 || band.top + 2 * band.rowHeight > bottom + 1e-9)
            throw ReportError("Les lignes de la page \"" + page_.name() + "\" ne tiennent pas sur la feuille.");
    }

    // A maxRowsPerPage of 0 means no row limit. With top 40 and rowHeight 7, the first data row
    // spans 47 to 54 mm and fits when 54 is within the bottom edge.
    bool rowFits() const
    {
        const Band& band = *page_.band;
        if (band.maxRowsPerPage > 0 && rowsOnSheet_ >= band.maxRowsPerPage)
            return false;
        const double bottom = page_.setup.sheetHeight() - page_.setup.marginBottom;
        return nextRowTop_ + band.rowHeight <= bottom + 1e-9;
    }

    void startSheet()
    {
        Sheet sheet;
        sheet.pageName = page_.name();
        sheet.setup = page_.setup;
        // Page items are pushed first and in the page's order; layout finds page-number texts by
        // that index.
        for (const Item& item : page_.items) {
            Placed p{item.kind, item.left, item.top, item.width, item.height, {}, item.font, item.align};
            if (item.kind == Item::Kind::Text) {
                switch (item.binding.kind) {
                case Binding::Kind::Text: p.text = item.text; break;
                case Binding::Kind::Value: p.text = values_.get(item.binding.name); break;
                case Binding::Kind::Field: p.text = currentRow_.get(item.binding.name); break;
                case Binding::Kind::PageNumber: p.text = item.text; break;  // numbered once all sheets exist
                }
                if (p.height <= 0)
                    p.height = lineHeightMm(item.font) * double(1 + std::count(p.text.begin(), p.text.end(), '\n'));
            }
            sheet.items.push_back(std::move(p));
        }
        sheets_.push_back(std::move(sheet));
        if (const Band* band = page_.band.get()) {
            double x = band->left;
            for (const Column& c : band->columns) {
                Font f = band->font;
                f.bold = c.headerBold;
                // Headers are inset by kCellPadding on both sides, with their width kept at zero
                // or more. A 55 mm column at x 25 gets a header at 26 mm that is 53 mm wide.
                sheets_.back().items.push_back(Placed{Item::Kind::Text, x + kCellPadding, band->top,
                                                      std::max(0.0, c.width - 2 * kCellPadding), band->rowHeight,
                                                      c.header, f, c.align});
                x += c.width;
            }
            // Data rows start right below the header row.
            nextRowTop_ = band->top + band->rowHeight;
        }
        rowsOnSheet_ = 0;
    }

    void placeRow(const Row& row)
    {
        const Band& band = *page_.band;
        double x = band.left;
        for (const Column& c : band.columns) {
            std::string text;
            if (c.data.kind == Binding::Kind::Field)
                text = row.get(c.data.name);
            else if (c.data.kind == Binding::Kind::Value)
                text = values_.get(c.data.name);
            sheets_.back().items.push_back(Placed{Item::Kind::Text, x + kCellPadding, nextRowTop_,
                                                  std::max(0.0, c.width - 2 * kCellPadding), band.rowHeight,
                                                  std::move(text), band.font, c.align});
            x += c.width;
        }
        nextRowTop_ += band.rowHeight;
        ++rowsOnSheet_;
    }

    // Ruled bands get lines above and below the header and a line under the last row, but only
    // when rows were placed. They also get a vertical line at each column edge, one more than the
    // number of columns, reaching down to the next row's top.
    void finishSheet()
    {
        Sheet& sheet = sheets_.back();
        if (const Band* band = page_.band.get(); band && band->ruled && !band->columns.empty()) {
            const double width = band->width();
            const double bottom = nextRowTop_;
            auto hline = [&](double y) { sheet.items.push_back(Placed{Item::Kind::HLine, band->left, y, width, 0, {}, {}, Align::Left}); };
            hline(band->top);
            hline(band->top + band->rowHeight);
            if (rowsOnSheet_ > 0)
                hline(bottom);
            double x = band->left;
            for (std::size_t i = 0; i <= band->columns.size(); ++i) {
                sheet.items.push_back(Placed{Item::Kind::VLine, x, band->top, 0, bottom - band->top, {}, {}, Align::Left});
                if (i < band->columns.size())
                    x += band->columns[i].width;
            }
        }
    }

    // The current sheet is ruled on its own rows before the next sheet starts.
    void breakSheet()
    {
        finishSheet();
        startSheet();
    }

    const Page& page_;
    Values& values_;
    std::vector<Sheet>& sheets_;
    // Top of the next data row on the current sheet, in millimetres.
    double nextRowTop_ = 0;
    // Data rows placed on the current sheet, compared with maxRowsPerPage.
    int rowsOnSheet_ = 0;
    // The row that Field-bound page items show when a sheet starts.
    Row currentRow_;
};

}  // namespace

double lineHeightMm(const Font& font)
{
    // A line is 1.2 times the font size: 10 pt gives about 4.23 mm.
    return font.sizePt * kMmPerPoint * 1.2;
}

std::vector<Sheet> layout(const Document& document)
{
    // A copy, so connection events never change the document's own values.
    Values values = document.values();
    std::vector<Sheet> sheets;
    for (const auto& page : document.pages()) {
        PageRun run(*page, values, sheets);
        run.run();
    }
    // %2 becomes the total number of sheets and %1 the sheet's number: the third of five sheets
    // turns "%1 / %2" into "3 / 5".
    const std::string count = std::to_string(sheets.size());
    for (std::size_t n = 0; n < sheets.size(); ++n) {
        Sheet& sheet = sheets[n];
        sheet.number = int(n) + 1;
        const Page& page = document.page(sheet.pageName);
        // Page-number items are the page's own items, placed first and in the page's order.
        for (std::size_t i = 0; i < page.items.size() && i < sheet.items.size(); ++i)
            if (page.items[i].binding.kind == Binding::Kind::PageNumber)
                sheet.items[i].text =
                    replaceAll(replaceAll(page.items[i].text, "%1", std::to_string(sheet.number)), "%2", count);
    }
    return sheets;
}

}  // namespace reports
