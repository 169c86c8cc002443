/*
 * Stores report builders by name and builds documents on demand. Project caches one built Document
 * per report name, so caller changes persist between lookups until open().
 */
#include "reports/catalogue.h"

namespace reports {

void Catalogue::add(const std::string& name, ReportBuilder builder)
{
    if (name.empty() || !builder)
        throw ReportError("Un rapport doit avoir un nom et une mise en page.");
    // emplace leaves the map untouched when the name already exists, and a false .second turns
    // that duplicate into an error.
    if (!builders_.emplace(name, std::move(builder)).second)
        throw ReportError("Le rapport \"" + name + "\" est déjà enregistré.");
}

bool Catalogue::contains(std::string_view name) const
{
    return builders_.find(name) != builders_.end();
}

std::vector<std::string> Catalogue::names() const
{
    std::vector<std::string> out;
    for (const auto& entry : builders_)
        out.push_back(entry.first);
    return out;
}

Document Catalogue::build(std::string_view name) const
{
    auto it = builders_.find(name);
    if (it == builders_.end())
        throw ReportError("Le rapport \"" + std::string(name) + "\" n'existe pas.");
    Document doc = it->second();
    // A builder must produce a document carrying its registered name, so a lookup by name returns
    // that report.
    if (doc.name() != name)
        throw ReportError("Le rapport \"" + std::string(name) + "\" est construit sous le nom \"" + doc.name() + "\".");
    return doc;
}

Document& Project::report(std::string_view name)
{
    auto it = documents_.find(name);
    if (it == documents_.end())
        it = documents_.emplace(std::string(name), std::make_unique<Document>(catalogue_->build(name))).first;
    return *it->second;
}

Page& Project::page(std::string_view qualifiedName)
{
    const std::size_t dot = qualifiedName.find('.');
    // No dot, a leading dot or a trailing dot is refused; the first dot splits, so
    // "ReportAppar.MainPage" gives report "ReportAppar", page "MainPage".
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == qualifiedName.size())
        throw ReportError("La page \"" + std::string(qualifiedName) + "\" n'existe pas.");
    return report(qualifiedName.substr(0, dot)).page(qualifiedName.substr(dot + 1));
}

}  // namespace reports
