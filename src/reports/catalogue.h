#pragma once
// The catalogue of named reports and the report project built from it. A feature registers each
// report it prints under its name with a function that designs the report's pages and components;
// the report holder opens the project, lets the caller find pages ("ReportAppar.MainPage") and
// components by name, change texts, values and connections, and then runs the report by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/document.h"

namespace reports {

using ReportBuilder = std::function<Document()>;

class Catalogue {
public:
    // Registers a report; a name registered twice is a programming error and throws ReportError.
    void add(const std::string& name, ReportBuilder builder);
    bool contains(std::string_view name) const;
    std::vector<std::string> names() const;
    // A fresh design of the named report; throws ReportError when the name is unknown.
    Document build(std::string_view name) const;

private:
    std::map<std::string, ReportBuilder, std::less<>> builders_;
};

// The opened report project: one document per report of the catalogue, built on first use and
// kept with the caller's changes until the project is opened again.
class Project {
public:
    explicit Project(const Catalogue& catalogue) : catalogue_(&catalogue) {}

    // Drops every change made since the last opening: the reports return to their design.
    void open() { documents_.clear(); }

    Document& report(std::string_view name);
    // A page by report name, full stop and page name; throws ReportError when either is unknown.
    Page& page(std::string_view qualifiedName);

private:
    const Catalogue* catalogue_;
    std::map<std::string, std::unique_ptr<Document>, std::less<>> documents_;
};

}  // namespace reports
