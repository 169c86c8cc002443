// The club players register: copies from the player file, the own-club rule, sort orders, the
// name search, pack, the lists and their per-row values, and the demo data.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "dbase/dataset.h"
#include "dbase/layouts.h"
#include "dbase/paths.h"
#include "reports/text_renderer.h"
#include "shell/demo_data.h"
#include "shell/rating_tables.h"
#include "shell/texts.h"
#include "tournaments/club_players.h"
#include "tournaments/club_players_demo.h"
#include "tournaments/club_players_reports.h"
#include "tournaments/performance.h"

using namespace tournaments;
using dbase::Date;
using dbase::Value;

namespace {

// A data root holding a four-player PLAYER.DBF (three players in club 601, MARTIN in 302) and an
// empty JrClub.DBF register, both created with their layout tags. The tables are closed when the
// constructor returns.
struct Root {
    testutil::TempDir dir;

    Root() {
        std::filesystem::create_directories(dir / "VERU");
        std::filesystem::create_directories(dir / "Datas");
        const auto& pl = dbase::layouts::federationPlayers();
        auto p = dbase::Table::create(dir / "VERU/PLAYER.DBF", pl.fields, pl.tags);
        struct P {
            int mat;
            const char* name;
            int club, elo, games, gain;
            Date birth;
        };
        for (const P& x : {P{100, "DUPONT, Jean", 601, 1800, 40, 12, {1970, 5, 1}}, P{200, "MARTIN, Luc", 302, 1650, 25, -8, {1985, 2, 3}},
                           P{300, "DURAND, Élise", 601, 2010, 80, 3, {1990, 7, 9}}, P{400, "ZOLA, Émile", 601, 1500, 12, 0, {2001, 1, 1}}}) {
            dbase::Record r = p->newRecord();
            r.set("MATRICULE", Value::number(x.mat));
            r.set("NOM_PRENOM", Value::text(x.name));
            r.set("CLUB", Value::number(x.club));
            r.set("ELO_CALCUL", Value::number(x.elo));
            r.set("PART_CALCU", Value::number(x.games));
            r.set("GAIN", Value::number(x.gain));
            r.set("DATE_NAISS", Value::date(x.birth));
            p->append(r);
        }
        const auto& jc = dbase::layouts::clubPlayers();
        dbase::Table::create(dir / "Datas/JrClub.DBF", jc.fields, jc.tags);
    }

    // Opens the register table for each call and closes it on return, so a ClubPlayersRegister
    // built later can open it exclusively. PARTIES, the birth date and the address are fixed
    // values that differ from every player-file copy, so kept values can be told from copied ones.
    void member(int mat, const char* name, int cotisation, int elo, int adapted, bool interclubs = false, int club = 601) {
        auto t = dbase::Table::open(dir / "Datas/JrClub.DBF");
        dbase::Record r = t->newRecord();
        r.set("MATRICULE", Value::number(mat));
        r.set("NOM_PRENOM", Value::text(name));
        r.set("COTISATION", Value::number(cotisation));
        r.set("ELO", Value::number(elo));
        r.set("ELO_ADAPTE", Value::number(adapted));
        r.set("INTERCLUBS", Value::logical(interclubs));
        r.set("CLUB", Value::number(club));
        r.set("PARTIES", Value::number(7));
        r.set("DATE_NAISS", Value::date({1960, 1, 2}));
        r.set("NUM", Value::text("12"));
        r.set("ADRESSE", Value::text("Rue du Roi"));
        r.set("CODE_POST", Value::number(4000));
        r.set("LOCALITE", Value::text("Liège"));
        t->append(r);
    }
};

// Character fields come back padded with spaces, so trailing spaces are trimmed before comparing.
std::string text(const dbase::Dataset& ds, const char* field) {
    std::string s = ds.field(field).textOr();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

TEST(ClubPlayersRegister, RefreshCopiesChangedValuesAndKeepsUnknownMembers) {
    Root root;
    // The name and ELO differ from player 100's current values in the player file.
    root.member(100, "DUPONT J.", 1, 1700, 1700);    // stale copies
    root.member(555, "GONE, Player", 1, 1400, 1450);  // the player file no longer holds 555
    {
        // The scope ends the register and releases its table before the Root's folder is removed.
        ClubPlayersRegister reg(root.dir.path(), 601);
        const RefreshReport r = reg.refreshFromPlayerFile();
        // Member 100 is rewritten; 555 is counted as unknown and left as it is.
        EXPECT_EQ(r.updated, 1);
        EXPECT_EQ(r.unknown, 1);
        dbase::Dataset& m = reg.members();
        EXPECT_EQ(m.field("MATRICULE").asNumber(), 100);  // back on the first member
        EXPECT_EQ(text(m, "NOM_PRENOM"), "DUPONT, Jean");
        EXPECT_EQ(m.field("ELO").asNumber(), 1800);
        // Still 1700 although ELO changed to 1800.
        EXPECT_EQ(m.field("ELO_ADAPTE").asNumber(), 1700);  // not a copied value
        EXPECT_EQ(m.field("GAIN").asNumber(), 12);
        // PARTIES is copied from the player file's PART_CALCU (40).
        EXPECT_EQ(m.field("PARTIES").asNumber(), 40);
        EXPECT_EQ(m.field("DATE_NAISS").asDate(), (Date{1970, 5, 1}));
        ASSERT_TRUE(m.next());
        EXPECT_EQ(text(m, "NOM_PRENOM"), "GONE, Player");
        // 555 keeps its own values: PARTIES 7, birth date 1960-01-02 and ELO 1400.
        EXPECT_EQ(m.field("PARTIES").asNumber(), 7);
        EXPECT_EQ(m.field("DATE_NAISS").asDate(), (Date{1960, 1, 2}));
        EXPECT_EQ(m.field("ELO").asNumber(), 1400);
        // Nothing changed since: nothing is written again.
        EXPECT_EQ(reg.refreshFromPlayerFile().updated, 0);
    }
}

TEST(ClubPlayersRegister, NumberEnteredCopiesAndAppliesTheOwnClubRule) {
    Root root;
    ClubPlayersRegister reg(root.dir.path(), 601);
    dbase::Dataset& m = reg.members();
    struct Case {
        int mat;
        bool ownClub;
    };
    // Player 300 is in club 601 and player 200 in club 302.
    for (const Case c : {Case{300, true}, Case{200, false}}) {
        SCOPED_TRACE(c.mat);
        m.append();
        m.setField("MATRICULE", Value::number(c.mat));
        m.setField("COTISATION", Value::number(2));
        // numberEntered posts the row, so the dataset is back in browse state.
        reg.numberEntered();
        EXPECT_EQ(m.state(), dbase::Dataset::State::Browse);
        ASSERT_TRUE(m.seekExact(Value::number(c.mat)));
        // The copied rating fills both ELO and ELO_ADAPTE.
        EXPECT_EQ(m.field("ELO").asNumber(), m.field("ELO_ADAPTE").asNumber());
        EXPECT_EQ(m.field("INTERCLUBS").logicalOr(false), c.ownClub);
        // For the own club, COTISATION is forced to 1 even though 2 was typed, INTERCLUBS is set
        // and CLUB becomes 601. A player from another club keeps 2 and his club 302.
        EXPECT_EQ(m.field("COTISATION").asNumber(), c.ownClub ? 1 : 2);
        EXPECT_EQ(m.field("CLUB").asNumber(), c.ownClub ? 601 : 302);
    }
    // The cursor stays on the last posted row, player 200.
    EXPECT_EQ(text(m, "NOM_PRENOM"), "MARTIN, Luc");
    EXPECT_EQ(m.field("GAIN").asNumber(), -8);
    // A number the player file does not hold: the row is posted with empty copies.
    m.append();
    m.setField("MATRICULE", Value::number(999));
    m.setField("NOM_PRENOM", Value::text("TYPED"));
    // 999 is not in the player file, so the typed name is cleared, ELO is left null and INTERCLUBS
    // is false.
    reg.numberEntered();
    ASSERT_TRUE(m.seekExact(Value::number(999)));
    EXPECT_TRUE(m.field("NOM_PRENOM").isNull() || text(m, "NOM_PRENOM").empty());
    EXPECT_TRUE(m.field("ELO").isNull());
    EXPECT_FALSE(m.field("INTERCLUBS").logicalOr(false));
}

TEST(ClubPlayersRegister, SortOrdersSearchAndPack) {
    Root root;
    root.member(100, "DUPONT, Jean", 1, 1800, 1800);
    root.member(300, "DURAND, Élise", 1, 2010, 1900);
    root.member(400, "ZOLA, Émile", 1, 1500, 1950);
    root.member(200, "MARTIN, Luc", 2, 1650, 1650);
    shell::Texts::setLanguage(shell::French);
    ClubPlayersRegister reg(root.dir.path(), 601);
    dbase::Dataset& m = reg.members();
    struct Case {
        ClubSort sort;
        int first;
        const char* title;
    };
    for (const Case& c : {Case{ClubSort::Alpha, 100, "Joueurs du Club - Triés par Nom Prénom"},
                          Case{ClubSort::Elo, 300, "Joueurs du Club - Triés par ELO décroissant"},
                          Case{ClubSort::EloAdapted, 400, "Joueurs du Club - Triés par ELO Adapté décroissant"},
                          Case{ClubSort::Matricule, 100, "Joueurs du Club - Triés par MATRICULE"}}) {
        // Each sort moves the cursor to its first row: DUPONT (100) by name, DURAND 2010 (300) by
        // ELO, ZOLA 1950 (400) by adapted ELO, and 100 by number.
        reg.setSort(c.sort);
        EXPECT_EQ(m.field("MATRICULE").asNumber(), c.first) << c.title;
        EXPECT_EQ(clubSortTitle(c.sort), c.title);
    }
    // The titles follow the global language; French is set back for the checks that follow.
    shell::Texts::setLanguage(shell::Dutch);
    EXPECT_EQ(clubSortTitle(ClubSort::EloAdapted), "Spelers van Club - Geklasseerd op aangepast, dalend ELO");
    shell::Texts::setLanguage(shell::French);

    // DUP finds DUPONT; DUR finds DURAND; ZZ goes past the end.
    EXPECT_TRUE(reg.searchName("DUP"));
    EXPECT_EQ(m.field("MATRICULE").asNumber(), 100);
    EXPECT_TRUE(reg.searchName("DUR"));
    EXPECT_EQ(m.field("MATRICULE").asNumber(), 300);
    EXPECT_TRUE(reg.searchName("MA"));
    EXPECT_EQ(m.field("MATRICULE").asNumber(), 200);
    EXPECT_FALSE(reg.searchName("ZZ"));

    // In number order, MARTIN (200) is found and deleted before the pack.
    reg.setSort(ClubSort::Matricule);
    ASSERT_TRUE(m.seekExact(Value::number(200)));
    m.deleteRecord();
    reg.pack();
    // The deleted row is gone from the file and the table is still held exclusively.
    EXPECT_EQ(reg.membersTable()->recordCount(), 3u);
    EXPECT_TRUE(reg.membersTable()->isExclusive());
    EXPECT_FALSE(m.seekExact(Value::number(200)));
}

TEST(ClubPlayersRegister, TableIsOpenedExclusivelyAndNeverCreated) {
    Root root;
    {
        ClubPlayersRegister reg(root.dir.path(), 601);
        // While one register holds the table, a second construction throws.
        EXPECT_ANY_THROW(ClubPlayersRegister(root.dir.path(), 601));
    }
    dbase::Table::remove(root.dir / "Datas/JrClub.DBF");
    // Without the file, construction throws and creates nothing.
    EXPECT_ANY_THROW(ClubPlayersRegister(root.dir.path(), 601));
    EXPECT_FALSE(dbase::Table::exists(root.dir / "Datas/JrClub.DBF"));
}

TEST(ClubPlayersLists, RowValues) {
    Root root;
    root.member(100, "DUPONT, Jean", 1, 1800, 1850);
    root.member(200, "MARTIN, Luc", 2, 1650, 1650, false, 302);
    auto t = dbase::Table::open(root.dir / "Datas/JrClub.DBF");
    // The address joins NUM, ADRESSE, CODE_POST and LOCALITE. The difference is ELO_ADAPTE minus
    // ELO, 1850 − 1800 = 50. A member of club 601 shows no other club.
    const MemberRowValues a = memberRowValues(t->read(1), 601);
    EXPECT_EQ(a.address, "12, Rue du Roi, 4000 Liège");
    EXPECT_EQ(a.difference, "50");
    EXPECT_EQ(a.otherClub, "");
    const MemberRowValues b = memberRowValues(t->read(2), 601);
    // Equal ratings (1650 and 1650) give an empty difference. Club 302 differs from 601, so it is
    // shown.
    EXPECT_EQ(b.difference, "");
    EXPECT_EQ(b.otherClub, "302");
}

TEST(ClubPlayersLists, RenderedToText) {
    Root root;
    root.member(100, "DUPONT, Jean", 1, 1800, 1850, true);
    root.member(300, "DURAND, Élise", 1, 2010, 2010, true);
    root.member(200, "MARTIN, Luc", 2, 1650, 1650, true, 302);
    root.member(400, "ZOLA, Émile", 0, 1500, 1500);  // no longer paying
    shell::Texts::setLanguage(shell::French);
    shell::ClubRecord club;
    club.number = 601;
    club.abbreviation = "CEL";
    club.designation = "Cercle Liégeois";
    club.telephone = "04 222 33 44";
    // The report takes shared ownership, so the opened table is moved into a shared_ptr.
    auto table = std::shared_ptr<dbase::Table>(dbase::Table::open(root.dir / "Datas/JrClub.DBF"));
    const Date today{2024, 11, 30};
    // Builds the chosen list from a catalogue holding the club-player reports, binds the table,
    // club and date to it, and renders it as text at the list's characters per inch and the fixed
    // lines per inch.
    auto render = [&](ClubList list) {
        reports::Catalogue catalogue;
        addClubPlayersReports(catalogue);
        reports::Document doc = catalogue.build(clubListReport(list));
        setClubListReport(doc, list, table, club, today);
        return reports::renderText(doc, {{clubListCharsPerInch(list), kClubListLinesPerInch}});
    };
    // True when each name first occurs no earlier than the name before it, so the names appear in
    // the given order.
    auto order = [](const std::string& text, std::vector<const char*> names) {
        size_t at = 0;
        for (const char* n : names) {
            const size_t p = text.find(n);
            if (p == std::string::npos || p < at) return false;
            at = p;
        }
        return true;
    };
    const std::string alpha = render(ClubList::Alphabetical);
    EXPECT_NE(alpha.find("601 - Cercle Liégeois"), std::string::npos);
    EXPECT_NE(alpha.find("Informations joueurs"), std::string::npos);
    EXPECT_NE(alpha.find("Tel. local: 04 222 33 44"), std::string::npos);
    EXPECT_NE(alpha.find("30/11/2024"), std::string::npos);
    EXPECT_NE(alpha.find("12, Rue du Roi, 4000 Liège"), std::string::npos);
    EXPECT_NE(alpha.find("02/01/1960"), std::string::npos);
    // ZOLA pays no COTISATION (0), so he is left out of every list.
    EXPECT_EQ(alpha.find("ZOLA"), std::string::npos);
    EXPECT_TRUE(order(alpha, {"DUPONT", "DURAND", "MARTIN"}));  // COTISATION, then name

    const std::string rating = render(ClubList::Rating);
    EXPECT_NE(rating.find("Classement ELO"), std::string::npos);
    // DURAND 2010 comes before DUPONT 1800, and MARTIN, with COTISATION 2, comes last.
    EXPECT_TRUE(order(rating, {"DURAND", "DUPONT", "MARTIN"}));  // COTISATION, then ELO descending

    const std::string strength = render(ClubList::Strength);
    EXPECT_NE(strength.find("INTERCLUBS NATIONAUX - Liste de Force - CEL"), std::string::npos);
    EXPECT_NE(strength.find("Tél. local: 04 222 33 44"), std::string::npos);
    // The adapted ratings are 2010, 1850 and 1650.
    EXPECT_TRUE(order(strength, {"DURAND", "DUPONT", "MARTIN"}));  // ELO_ADAPTE descending
    const size_t dupont = strength.find("DUPONT");
    const std::string line = strength.substr(dupont, strength.find('\n', dupont) - dupont);
    // A space is appended so that a value ending the line still matches between spaces. DUPONT
    // shows ELO 1800 and the difference 1850 − 1800 = 50.
    EXPECT_NE((line + " ").find(" 1800 "), std::string::npos) << line;
    EXPECT_NE((line + " ").find(" 50 "), std::string::npos) << line;
    const size_t durand = strength.find("DURAND");
    std::string equal = strength.substr(durand, strength.find('\n', durand) - durand);
    while (!equal.empty() && equal.back() == ' ') equal.pop_back();
    // DURAND's 2010 equals his adapted rating, so his line ends with the rating and no difference.
    EXPECT_EQ(equal.substr(equal.size() - 4), "2010") << equal;  // equal ratings: no difference printed
    const size_t martin = strength.find("MARTIN");
    const std::string other = strength.substr(martin, strength.find('\n', martin) - martin);
    EXPECT_NE(other.find("302"), std::string::npos) << other;
    EXPECT_EQ(strength.find("ZOLA"), std::string::npos);

    const std::string follow = render(ClubList::FollowUp);
    EXPECT_NE(follow.find("INTERCLUBS NATIONAUX - Suivi des joueurs - CEL"), std::string::npos);
}

TEST(ClubPlayersDemo, DemoRootShowsAPerformanceList) {
    testutil::TempDir dir;
    const auto root = dir / "demo";
    // The same shape as {400, 601} in the demo-root test, where the first value gave 400 players
    // and the second club 601.
    const shell::DemoOptions options{600, 601};
    shell::makeDemoDataRoot(root, options);
    // Adds the club-player demo data on top of the demo root; a second call on the same root
    // throws, as checked at the end.
    addClubPlayersDemo(root, options);
    shell::RatingTables tables;
    tables.fill();
    const auto rows = performanceList(root, demoChampionshipId(options.today), tables);
    EXPECT_GE(rows.size(), 8u);
    // The performance list runs in descending order of performance.
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].perform, rows[i].perform);
    ClubPlayersRegister reg(root, 601);
    EXPECT_GE(reg.membersTable()->recordCount(), 12u);
    EXPECT_ANY_THROW(addClubPlayersDemo(root, options));
}
