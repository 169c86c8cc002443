/*
 * Implements the report model's lookups and builders. Values keeps only non-empty texts, and Row
 * finds a field by exact name first, then case-insensitively. MemoryConnection pads rows to its
 * field count and passes its two events to optional handlers. Band, Page and Document find
 * components by name and throw ReportError on a miss. Their add functions append and return a
 * reference to the new element.
 */
#include "reports/document.h"

#include <algorithm>
#include <cctype>

namespace reports {

namespace {

// Strings of different lengths never match. The cast to unsigned char keeps toupper's argument in
// its defined range for bytes above 127.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

void Values::set(const std::string& name, std::string value)
{
    // Storing an empty text erases the entry, so has() is then false and get() returns empty.
    if (value.empty())
        values_.erase(name);
    else
        values_[name] = std::move(value);
}

std::string Values::get(const std::string& name) const
{
    auto it = values_.find(name);
    return it == values_.end() ? std::string() : it->second;
}

std::string Row::get(std::string_view field) const
{
    // The exact pass runs first, so when two fields differ only in case the exactly named one
    // wins; the second pass then accepts e.g. "nom" for "NOM".
    for (const auto& [name, text] : fields_)
        if (name == field)
            return text;
    for (const auto& [name, text] : fields_)
        if (equalsNoCase(name, field))
            return text;
    return {};
}

bool Row::has(std::string_view field) const
{
    // A case-insensitive match covers every name get() can find.
    return std::any_of(fields_.begin(), fields_.end(), [&](const auto& f) { return equalsNoCase(f.first, field); });
}

MemoryConnection::MemoryConnection(std::vector<std::string> fieldNames, std::vector<std::vector<std::string>> rows)
    : fieldNames_(std::move(fieldNames))
{
    for (auto& r : rows)
        addRow(std::move(r));
}

void MemoryConnection::addRow(std::vector<std::string> cells)
{
    // Short rows are allowed and padded with empty cells by resize; a longer row throws, e.g. 4
    // cells for 3 fields.
    if (cells.size() > fieldNames_.size())
        throw ReportError("A data row holds " + std::to_string(cells.size()) + " values for " +
                          std::to_string(fieldNames_.size()) + " fields.");
    cells.resize(fieldNames_.size());
    rows_.push_back(std::move(cells));
}

Row MemoryConnection::current() const
{
    std::vector<std::pair<std::string, std::string>> fields;
    // Past the last row the result is an empty Row, whose get() gives empty text for every field.
    if (pos_ < rows_.size())
        for (std::size_t i = 0; i < fieldNames_.size(); ++i)
            fields.emplace_back(fieldNames_[i], rows_[pos_][i]);
    return Row(std::move(fields));
}

void MemoryConnection::onOpen(Values& values)
{
    // Without a handler both events do nothing, as in DataConnection.
    if (onOpenHandler)
        onOpenHandler(values);
}

void MemoryConnection::validateRow(RowContext& context)
{
    if (onValidateRowHandler)
        onValidateRowHandler(context);
}

Column& Band::addColumn(Column column)
{
    columns.push_back(std::move(column));
    return columns.back();
}

Column& Band::column(std::string_view name)
{
    for (auto& c : columns)
        if (c.dataName == name || c.headerName == name)
            return c;
    throw ReportError("Le composant \"" + std::string(name) + "\" n'existe pas dans la bande \"" + this->name + "\".");
}

double Band::width() const
{
    // The band's width is the sum of its column widths, e.g. 20 + 30 + 15 gives 65 mm.
    double w = 0;
    for (const auto& c : columns)
        w += c.width;
    return w;
}

Item& Page::item(std::string_view name)
{
    for (auto& it : items)
        if (it.name == name)
            return it;
    throw ReportError("Le composant \"" + std::string(name) + "\" n'existe pas sur la page \"" + name_ + "\".");
}

const Item& Page::item(std::string_view name) const
{
    // The const overload reuses the non-const search, which does not modify the page.
    return const_cast<Page*>(this)->item(name);
}

bool Page::hasItem(std::string_view name) const
{
    return std::any_of(items.begin(), items.end(), [&](const Item& it) { return it.name == name; });
}

Item& Page::addText(std::string name, double left, double top, double width, std::string text, Font font, Align align)
{
    Item it;
    it.name = std::move(name);
    it.left = left;
    it.top = top;
    it.width = width;
    it.text = std::move(text);
    it.font = font;
    it.align = align;
    items.push_back(std::move(it));
    return items.back();
}

Item& Page::addValueText(std::string name, double left, double top, double width, std::string valueName, Font font,
                         Align align)
{
    // A value text starts with empty fixed text; its binding to valueName supplies what is
    // printed.
    Item& it = addText(std::move(name), left, top, width, {}, font, align);
    it.binding = Binding::value(std::move(valueName));
    return it;
}

Item& Page::addHLine(std::string name, double left, double top, double width)
{
    Item it;
    it.name = std::move(name);
    it.kind = Item::Kind::HLine;
    it.left = left;
    it.top = top;
    it.width = width;
    items.push_back(std::move(it));
    return items.back();
}

Item& Page::addVLine(std::string name, double left, double top, double height)
{
    Item it;
    it.name = std::move(name);
    it.kind = Item::Kind::VLine;
    it.left = left;
    it.top = top;
    it.height = height;
    items.push_back(std::move(it));
    return items.back();
}

Band& Page::setBand(Band b)
{
    // Any previous band is replaced, and references to it become invalid.
    band = std::make_unique<Band>(std::move(b));
    return *band;
}

Page& Document::addPage(std::string name)
{
    // Page names must be unique within a document, because page() returns the first match.
    for (const auto& p : pages_)
        if (p->name() == name)
            throw ReportError("La page \"" + name + "\" existe déjà dans le rapport \"" + name_ + "\".");
    pages_.push_back(std::make_unique<Page>(std::move(name)));
    return *pages_.back();
}

Page& Document::page(std::string_view name)
{
    for (auto& p : pages_)
        if (p->name() == name)
            return *p;
    // The message names the page as "report.page", the form Project::page takes.
    throw ReportError("La page \"" + name_ + "." + std::string(name) + "\" n'existe pas.");
}

const Page& Document::page(std::string_view name) const
{
    return const_cast<Document*>(this)->page(name);
}

}  // namespace reports
