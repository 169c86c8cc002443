// Engine failures a user can meet are told in the user's language, name the file and say what to do.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "dbase/error.h"
#include "dbase/file_set.h"
#include "dbase/table.h"
#include "shell/engine_messages.h"
#include "shell/texts.h"

namespace {

// Runs `f`, which must fail with an engine error, and gives that error.
template <class F>
dbase::Error failure(F f) {
    try {
        f();
    } catch (const dbase::Error& e) {
        return e;
    }
    ADD_FAILURE() << "no engine error";
    return dbase::Error("none");
}

TEST(EngineMessages, EachKindOfFailureIsToldInTheUsersLanguage) {
    testutil::TempDir dir;
    auto t = dbase::Table::create(dir / "GAMES.DBF", {dbase::FieldDef::numeric("ELO", 4)}, {});
    testutil::writeFile(dir / "BROKEN.DBF", std::string(20, '\x03'));
    struct Case {
        dbase::Error error;
        dbase::ErrorKind kind;
        const char* french;
        const char* dutch;
    };
    std::vector<Case> cases{
        {failure([&] { dbase::Table::open(dir / "NOWHERE.DBF"); }), dbase::ErrorKind::Missing, "NOWHERE.DBF: un fichier de cette table est introuvable",
         "NOWHERE.DBF: een bestand van deze tabel is niet te vinden"},
        {failure([&] { dbase::Table::open(dir / "BROKEN.DBF"); }), dbase::ErrorKind::Damaged, "BROKEN.DBF: ce fichier est endommagé",
         "BROKEN.DBF: dit bestand is beschadigd"},
        {failure([&] {
             dbase::Record r = t->newRecord();
             r.set("ELO", dbase::Value::number(123456));
             t->append(r);
         }),
         dbase::ErrorKind::TooWide, "La valeur ne tient pas dans le champ ELO", "De waarde past niet in het veld ELO"},
        {failure([&] { dbase::writeWholeFile(dir / "missing" / "Club.inf", "x"); }), dbase::ErrorKind::WriteFailed,
         "impossible d'écrire le fichier; rien n'a été changé", "het bestand kan niet geschreven worden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.what());
        EXPECT_EQ(c.error.kind(), c.kind);
        shell::Texts::setLanguage(shell::French);
        const std::string fr = shell::userMessage(c.error);
        EXPECT_NE(fr.find(c.french), std::string::npos) << fr;
        EXPECT_NE(fr.find("Détail technique : "), std::string::npos) << fr;  // the engine's words come last
        shell::Texts::setLanguage(shell::Dutch);
        const std::string nl = shell::userMessage(c.error);
        EXPECT_NE(nl.find(c.dutch), std::string::npos) << nl;
    }
    shell::Texts::setLanguage(shell::French);
    // A refusal of a rule is shown as it stands.
    EXPECT_EQ(shell::userMessage(dbase::Refusal("Le champ \"Intitulé\" doit être complété.")), "Le champ \"Intitulé\" doit être complété.");
}

}  // namespace
