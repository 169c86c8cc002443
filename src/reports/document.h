#pragma once
// A printed report as the program designs it: named pages holding text and line items placed in
// millimetres, report values set by name, and at most one band per page whose columns print the
// rows of a data connection. The renderers (plain text and HTML here, printer and PDF in the
// windows) all work from the pages that layout() produces, so every output shows the same content.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reports {

// A report failure meant for the user: a report, page or component name that does not exist,
// a layout that cannot fit on its page.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Align { Left, Center, Right };
enum class Orientation { Portrait, Landscape };

struct Font {
    double sizePt = 10.0;
    bool bold = false;
    bool italic = false;
};

// Report values by name. Setting an empty text clears the value; an unknown value reads as empty.
class Values {
public:
    void set(const std::string& name, std::string value);
    void clear(const std::string& name) { values_.erase(name); }
    std::string get(const std::string& name) const;
    bool has(const std::string& name) const { return values_.count(name) != 0; }
    const std::map<std::string, std::string>& all() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

// One data row as the band sees it: field names with their text, in the data view's field order.
class Row {
public:
    Row() = default;
    explicit Row(std::vector<std::pair<std::string, std::string>> fields) : fields_(std::move(fields)) {}
    // Text of a field (exact name, then case-insensitive as dBase field names are); empty if absent.
    std::string get(std::string_view field) const;
    bool has(std::string_view field) const;
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// What a data connection's validate-row handler sees: the row about to be printed, its position
// in data order, whether it is the last row, and the report values it may change.
struct RowContext {
    const Row& row;
    std::size_t index;  // 0 for the first row of this run
    bool last;          // no row follows this one
    Values& values;
};

// A data connection feeds one band: it walks a data view from its first row and, like the
// report holder's connections, handles two events: on open (reset running values) and validate
// row (compute the row's report values). Layout calls onOpen() once after open(), then for each
// row, in data order, validateRow() once before that row is printed.
class DataConnection {
public:
    virtual ~DataConnection() = default;
    virtual void open() = 0;           // go to the first row
    virtual bool eof() const = 0;      // past the last row
    virtual void next() = 0;
    virtual Row current() const = 0;   // the row under the cursor (only when !eof())

    virtual void onOpen(Values& /*values*/) {}
    virtual void validateRow(RowContext& /*context*/) {}
};

// A connection over rows held in memory, with the two events as optional handlers. Used for
// reports whose rows are computed rather than read from a table, and by the tests.
class MemoryConnection : public DataConnection {
public:
    MemoryConnection() = default;
    MemoryConnection(std::vector<std::string> fieldNames, std::vector<std::vector<std::string>> rows);

    void addRow(std::vector<std::string> cells);
    void open() override { pos_ = 0; }
    bool eof() const override { return pos_ >= rows_.size(); }
    void next() override { ++pos_; }
    Row current() const override;

    std::function<void(Values&)> onOpenHandler;
    std::function<void(RowContext&)> onValidateRowHandler;
    void onOpen(Values& values) override;
    void validateRow(RowContext& context) override;

private:
    std::vector<std::string> fieldNames_;
    std::vector<std::vector<std::string>> rows_;
    std::size_t pos_ = 0;
};

// Where an item's or a cell's text comes from.
struct Binding {
    enum class Kind { Text, Field, Value, PageNumber };
    Kind kind = Kind::Text;
    std::string name;  // field name for Field, value name for Value

    static Binding text() { return {}; }
    static Binding field(std::string name) { return {Kind::Field, std::move(name)}; }
    static Binding value(std::string name) { return {Kind::Value, std::move(name)}; }
    // The item's text with "%1" replaced by the page number and "%2" by the page count.
    static Binding pageNumber() { return {Kind::PageNumber, {}}; }
};

// A component of a page: a text (fixed, or showing a report value or the page number) or a line.
// Positions are in millimetres from the top-left corner of the sheet. A text whose width is 0 is
// not clipped; otherwise it is aligned and clipped within its width. A text may hold several
// lines separated by '\n'.
struct Item {
    enum class Kind { Text, HLine, VLine };
    std::string name;
    Kind kind = Kind::Text;
    double left = 0, top = 0, width = 0, height = 0;
    std::string text;
    Binding binding;
    Font font;
    Align align = Align::Left;
};

// A column of a band: its header text (a named component) and its data cell (a named data text
// bound to a field of the data view or to a report value), width in millimetres and alignment.
struct Column {
    std::string headerName;  // e.g. "TextT1"
    std::string dataName;    // e.g. "DataTextT1"
    std::string header;
    Binding data;
    double width = 20;
    Align align = Align::Left;
    bool headerBold = true;
};

// The rows of a page: a header line of column texts, repeated on every sheet, then one line per
// data row. Rows that do not fit go to a new sheet; maxRowsPerPage (0: no limit) ends a sheet
// after that many rows, for forms with a fixed number of lines.
struct Band {
    std::string name;
    std::shared_ptr<DataConnection> connection;
    double left = 0, top = 0;   // header position in millimetres
    double rowHeight = 5;       // millimetres per row, header included
    int maxRowsPerPage = 0;
    bool ruled = false;         // lines around the header and between columns
    Font font;
    std::deque<Column> columns;  // a deque keeps references to columns valid as columns are added

    Column& addColumn(Column column);
    Column& column(std::string_view dataOrHeaderName);  // throws ReportError when missing
    double width() const;
};

struct PageSetup {
    double widthMm = 210, heightMm = 297;  // A4, as the sheet is held in portrait
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 15, marginTop = 15, marginRight = 15, marginBottom = 15;

    double sheetWidth() const { return orientation == Orientation::Portrait ? widthMm : heightMm; }
    double sheetHeight() const { return orientation == Orientation::Portrait ? heightMm : widthMm; }
};

// A named page of a report. Its items print on every sheet it produces; its band, if any, prints
// the rows of its data connection.
class Page {
public:
    explicit Page(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    PageSetup setup;
    std::deque<Item> items;  // a deque keeps references to items valid as items are added
    std::unique_ptr<Band> band;

    // Components by name, as the callers find them; a missing name throws ReportError.
    Item& item(std::string_view name);
    const Item& item(std::string_view name) const;
    bool hasItem(std::string_view name) const;

    // Items added at design or at run time.
    Item& addText(std::string name, double left, double top, double width, std::string text,
                  Font font = {}, Align align = Align::Left);
    Item& addValueText(std::string name, double left, double top, double width, std::string valueName,
                       Font font = {}, Align align = Align::Left);
    Item& addHLine(std::string name, double left, double top, double width);
    Item& addVLine(std::string name, double left, double top, double height);
    Band& setBand(Band band);

private:
    std::string name_;
};

// A named report: its pages in print order and its report values.
// "Grille" and "Tournoi fermé 2026" give "Grille – Tournoi fermé 2026"; an empty detail gives the
// base alone.
inline std::string titleWithDetail(const std::string& base, const std::string& detail) {
    return detail.empty() ? base : base + " \u2013 " + detail;
}

class Document {
public:
    explicit Document(std::string name = {}) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    // The human title: the preview's caption, the printed document's name and the file name the
    // preview proposes ("Grille – Tournoi fermé 2026"). The report's name until one is set.
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& title() const { return title_.empty() ? name_ : title_; }

    Page& addPage(std::string name);
    Page& page(std::string_view name);  // throws ReportError when missing
    const Page& page(std::string_view name) const;
    std::vector<std::unique_ptr<Page>>& pages() { return pages_; }
    const std::vector<std::unique_ptr<Page>>& pages() const { return pages_; }

    // Report values read by the layout; an empty value clears it.
    void setValue(const std::string& name, std::string value) { values_.set(name, std::move(value)); }
    std::string value(const std::string& name) const { return values_.get(name); }
    Values& values() { return values_; }
    const Values& values() const { return values_; }

private:
    std::string name_;
    std::string title_;
    std::vector<std::unique_ptr<Page>> pages_;
    Values values_;
};

}  // namespace reports
