/*
 * Builds a demo data root from fixed tables. Lcg makes every random choice, kClubs supplies the
 * club directory and the demo club's own record, and the name lists supply the players.
 * makeDemoDataRoot works in a fixed order: it checks that the target is empty, creates
 * dataRootFolders(), writes Club.inf, writes VERU/p_clubs.csv with one directoryLine per club
 * converted to CP1252, then fills VERU/PLAYER.DBF with generated players whose surnames pass
 * through upperName. The seed is fixed and the draws always follow one sequence, so the files
 * depend only on DemoOptions.
 */
#include "shell/demo_data.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "dbase/codepage.h"
#include "dbase/layouts.h"
#include "dbase/table.h"
#include "shell/club_record.h"
#include "shell/start_sequence.h"
#include "shell/text_files.h"

namespace shell {

namespace {

// A small deterministic generator (the same sequence on every machine).
struct Lcg {
    // The whole 64-bit state; each next() advances it once, so the order of the draws decides
    // every later value.
    uint64_t s;
    explicit Lcg(uint64_t seed) : s(seed) {}
    // Returns the state's top 31 bits (a shift by 33 of a 64-bit value), so a result lies in
    // 0..2^31-1.
    uint32_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(s >> 33);
    }
    // The result is in 0..n-1, taken by remainder; n must be positive, because a zero divisor is
    // undefined behavior.
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

const char* const kSurnames[] = {
    "Peeters",   "Janssens",  "Maes",        "Jacobs",     "Mertens",   "Willems",   "Claes",     "Goossens",
    "Wouters",   "De Smet",   "Dubois",      "Lambert",    "Dupont",    "Martin",    "Simon",     "Leclercq",
    "Laurent",   "Vermeulen", "Van den Broeck", "Hermans", "Michiels",  "Pauwels",   "Dumont",    "Renard",
    "Lejeune",   "Lemaire",   "De Clercq",   "Van Damme",  "Stevens",   "Hendrickx", "Lambrechts", "Aerts",
    "Verstraete", "Smets",    "Mathieu",     "Leroy",      "François",  "Gérard",    "Denis",     "Fontaine",
    "Michel",    "Collard",   "Thiry",       "Léonard",    "Noël",      "Wauters",   "De Backer", "Vandenberghe",
    "Baert",     "Coppens",   "Segers",      "Van de Velde", "Dewulf",  "Vercammen", "Cools",     "De Vos",
    "Wuyts",     "Geerts",    "Engels",      "Huybrechts", "Maréchal",  "Charlier",  "Gilson",    "Hubert",
    "Jacquet",   "Lefèvre",   "Mercier",     "Piette",     "Poncelet",  "Rousseau",  "Servais",   "D'Hondt",
};
const char* const kMale[] = {"Jan",    "Luc",    "Marc",  "Peter",   "Pieter", "Tom",    "Wim",    "Koen",
                             "Bart",   "Dirk",   "Geert", "Jean",    "Pierre", "Philippe", "Michel", "Alain",
                             "Olivier", "Thomas", "Nicolas", "Maxime", "Lucas", "Noah",   "Arthur", "Louis",
                             "Jules",  "Stijn",  "Jérôme", "Frédéric", "Benoît", "Joris"};
const char* const kFemale[] = {"Emma",  "Marie",  "Sophie", "Anne",   "Julie",    "Lotte", "Els",  "Nathalie",
                               "Isabelle", "Chloé", "Léa",  "Hélène", "Inès",     "Elise", "Sarah", "Griet"};

// One row of the club directory; the strings are UTF-8 literals and are converted to CP1252 only
// when the CSV is written.
struct DemoClub {
    int number;
    const char* name;
    const char* abbreviation;
    const char* hall;
    const char* street;
    const char* postalCode;
    const char* town;
    const char* day;
};

const DemoClub kClubs[] = {
    {101, "Koninklijke Schaakkring Antwerpen-Noord", "KSAN", "Zaal De Toren", "Kerkstraat 12", "2000", "Antwerpen", "Vrijdag 20u"},
    {112, "Schaakclub Mechelen", "SCM", "Cultuurcentrum", "Grote Markt 3", "2800", "Mechelen", "Dinsdag 19u30"},
    {124, "Turnhoutse Schaakvrienden", "TSV", "Café Den Engel", "Markt 8", "2300", "Turnhout", "Woensdag 20u"},
    {201, "Brugse Schaakkring", "BSK", "Zaal Sint-Jan", "Langestraat 40", "8000", "Brugge", "Donderdag 20u"},
    {214, "Schaakclub Oostende", "SCO", "Feestzaal Zeezicht", "Zeedijk 101", "8400", "Oostende", "Vrijdag 19u30"},
    {231, "Kortrijkse Schaakclub", "KSC", "Ontmoetingscentrum", "Doorniksestraat 22", "8500", "Kortrijk", "Maandag 20u"},
    {301, "Gentse Schaakvereniging", "GSV", "Zaal Het Pand", "Onderbergen 1", "9000", "Gent", "Dinsdag 20u"},
    {318, "Schaakclub Aalst", "SCA", "Café De Zwaan", "Stationsplein 5", "9300", "Aalst", "Vrijdag 20u"},
    {401, "Cercle Royal d'Échecs de Bruxelles", "CREB", "Salle des Fêtes", "Rue Haute 120", "1000", "Bruxelles", "Mercredi 19h30"},
    {412, "Echiquier d'Ixelles", "EIX", "Maison de quartier", "Rue du Trône 51", "1050", "Ixelles", "Jeudi 20h"},
    {426, "Schaakclub Leuven", "SCL", "Alma 2", "Naamsestraat 90", "3000", "Leuven", "Maandag 19u30"},
    {501, "Cercle d'Échecs de Charleroi", "CEC", "Le Cavalier", "Boulevard Tirou 14", "6000", "Charleroi", "Vendredi 20h"},
    {515, "Namur Échecs", "NAM", "Maison de la Culture", "Avenue Golenvaux 7", "5000", "Namur", "Mardi 19h30"},
    {601, "Cercle d'Échecs de Démonstration", "CED", "Salle Saint-Léonard", "Rue du Fou 4", "4000", "Liège", "Vendredi 20h"},
    {612, "Échiquier Verviétois", "EVV", "Foyer Culturel", "Place Verte 2", "4800", "Verviers", "Mercredi 20h"},
    {701, "Hasseltse Schaakclub", "HSC", "Zaal Biezenmolen", "Kuringersteenweg 30", "3500", "Hasselt", "Donderdag 19u30"},
    {715, "Schaakclub Genk", "SCG", "C-Mine", "Evence Coppéelaan 91", "3600", "Genk", "Dinsdag 20u"},
    {801, "Cercle d'Échecs d'Arlon", "CEA", "Salle du Palais", "Grand-Place 1", "6700", "Arlon", "Jeudi 20h"},
    {812, "Echecs Club Mons", "ECM", "Le Mouton Blanc", "Rue de Nimy 18", "7000", "Mons", "Samedi 14h"},
    {901, "Cercle d'Échecs de Wavre", "CEW", "Centre sportif", "Rue du Moulin 9", "1300", "Wavre", "Lundi 20h"},
};

// Builds one line of p_clubs.csv with 33 columns, each followed by ';'. A line therefore always
// has 33 semicolons, and the columns that are never set stay empty.
std::string directoryLine(const DemoClub& c) {
    std::string cols[33];
    cols[0] = std::to_string(c.number);
    // Federation letter: "V" for numbers under 400 and for 700–799, "F" otherwise. For example,
    // 412 gives "F" and 715 gives "V". The same rule sets FEDERATION for the players below.
    cols[1] = c.number < 400 || (c.number >= 700 && c.number < 800) ? "V" : "F";
    // For example, club 601 gives "6010".
    cols[2] = std::to_string(c.number * 10);
    cols[3] = c.name;
    cols[4] = c.abbreviation;
    cols[5] = c.hall;
    cols[6] = c.street;
    cols[7] = c.postalCode;
    cols[8] = c.town;
    cols[11] = c.day;
    cols[12] = std::string("https://club") + std::to_string(c.number) + ".example.be";
    cols[15] = std::string("info@club") + std::to_string(c.number) + ".example.be";
    // Only odd-numbered clubs such as 101 or 601 fill columns 30 and 31; even ones such as 112
    // leave them empty.
    if (c.number % 2 == 1) {
        cols[30] = c.name;
        cols[31] = "BE" + std::to_string(68539007547000 + c.number).substr(0, 14);
    }
    std::string line;
    for (const auto& col : cols) line += col + ";";
    return line;
}

// Upper case of a surname: ASCII letters and the accented letters of Latin-1 (é -> É).
std::string upperName(std::string s) {
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(s[i]);
        if (ch >= 'a' && ch <= 'z') {
            s[i] = static_cast<char>(ch - 'a' + 'A');
        } else if (ch == 0xC3 && i + 1 < s.size()) {
            unsigned char next = static_cast<unsigned char>(s[i + 1]);
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7) s[i + 1] = static_cast<char>(next - 0x20);
            // Steps over the second byte so that it is not read again as a lead byte.
            ++i;
        }
    }
    return s;
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. create_directories makes parent folders anyway, so the order of "VERU" and "VERU/ZAZO"
// does not matter.
const std::vector<const char*>& dataRootFolders() {
    static const std::vector<const char*> folders = {"Datas", "VERU",    "VERU/ZAZO", "FIDE", "FFE",
                                                     "GRIDS", "IntNat", "Sending",   "TEMP"};
    return folders;
}

void makeDemoDataRoot(const std::filesystem::path& dir, const DemoOptions& options) {
    namespace fs = std::filesystem;
    // The error code keeps exists and is_empty from throwing. On an error, exists yields false and
    // the build goes on to create the folders.
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_empty(dir, ec))
        throw std::runtime_error("\"" + dir.string() + "\" existe déjà et n'est pas vide");
    // Any create_directories error becomes a runtime_error naming the folder; a folder that
    // already exists is not an error.
    for (const char* f : dataRootFolders()) {
        fs::create_directories(dir / f, ec);
        if (ec) throw std::runtime_error("\"" + (dir / f).string() + "\" : " + ec.message());
    }

    // Falls back to the first club (101) when clubNumber matches none of the entries.
    const DemoClub* own = &kClubs[0];
    for (const auto& c : kClubs)
        if (c.number == options.clubNumber) own = &c;

    ClubRecord club;
    club.number = own->number;
    club.abbreviation = own->abbreviation;
    club.designation = own->name;
    club.address = own->street;
    // The postal code is held as text in kClubs, so "4000" becomes 4000. Every entry holds digits
    // only, so stoi does not throw here.
    club.postalCode = std::stoi(own->postalCode);
    club.town = own->town;
    club.telephone = "04 222 33 44";
    club.dtName = "Lambert Michel";
    club.dtAddress = "Rue des Pions 17";
    club.dtPostalCode = 4020;
    club.dtTown = "Liège";
    club.dtTelephone = "0475 12 34 56";
    club.dtEmail = "dt@club601.example.be";
    club.language = 0;
    writeClubFile(dir / "Datas" / "Club.inf", club);

    std::string csv;
    // Each line is converted from UTF-8 to CP1252 and ended with CRLF; the whole file is then
    // written in one atomic step.
    for (const auto& c : kClubs) csv += dbase::utf8ToCp1252(directoryLine(c)) + "\r\n";
    writeFileAtomically(dir / "VERU" / "p_clubs.csv", csv);

    dbase::CreateOptions create;
    create.syncWrites = false;
    auto table = dbase::Table::create(dir / "VERU" / "PLAYER.DBF", dbase::layouts::federationPlayers().fields, playerFileTags(), create);
    // A fixed seed. Together with the fixed order of draws below, it makes the player file
    // identical for identical options. Adding, removing or reordering a draw changes every later
    // player.
    Lcg rng(20240601);
    const int clubCount = static_cast<int>(std::size(kClubs));
    for (int i = 0; i < options.players; ++i) {
        dbase::Record r = table->newRecord();
        // About 18 players in 100 are female: a draw in 0..99 must be below 18.
        bool female = rng.below(100) < 18;
        std::string first = female ? kFemale[rng.below(static_cast<int>(std::size(kFemale)))]
                                   : kMale[rng.below(static_cast<int>(std::size(kMale)))];
        std::string surname = kSurnames[rng.below(static_cast<int>(std::size(kSurnames)))];
        // Stronger players are rarer: the mean of three draws gives a bell around 1600.
        int elo = 1000 + (rng.below(1400) + rng.below(1400) + rng.below(1400)) / 3;
        // One draw in 50 adds 400. Without it the highest rating is 1000 + 1399 = 2399; with it
        // the highest is 2799. For example, draws of 600, 700 and 800 give 1700, or 2100 with the
        // bonus.
        if (rng.below(50) == 0) elo += 400;
        int games = rng.below(120);
        // The birth year runs from today.year-85 to today.year-10, which is 76 values; with the
        // default date that is 1940..2015.
        int birthYear = options.today.year - 85 + rng.below(76);
        const DemoClub& c = kClubs[rng.below(clubCount)];
        // Each player gets a number from a block of 17 of its own, so the numbers are unique and
        // rising: i = 0 gives 10000..10016, and i = 1 gives 10017..10033.
        r.set("MATRICULE", dbase::Value::number(10000 + i * 17 + rng.below(17)));
        r.set("NOM_PRENOM", dbase::Value::text(upperName(surname) + ", " + first));
        r.set("SEXE", dbase::Value::text(female ? "F" : "M"));
        // The day is kept to 1..28 so that every month gives a valid date; a braced list draws the
        // month before the day.
        r.set("DATE_NAISS", dbase::Value::date({birthYear, 1 + rng.below(12), 1 + rng.below(28)}));
        // gain lies in -30..30. The previous rating is the current one minus this gain, so
        // ELO_PRECE + GAIN = ELO_CALCUL.
        int gain = rng.below(61) - 30;
        r.set("ELO_PRECE", dbase::Value::number(elo - gain));
        // The extra draw happens only when games > 10. The sequence stays deterministic, because
        // the condition comes from earlier draws.
        r.set("PART_PRECE", dbase::Value::number(games > 10 ? games - rng.below(10) : games));
        r.set("ELO_CALCUL", dbase::Value::number(elo));
        r.set("PART_CALCU", dbase::Value::number(games));
        r.set("ADVERSAIRE", dbase::Value::number(static_cast<double>(games) * (elo - 50 + rng.below(100))));
        r.set("PERFORMAN", dbase::Value::number(games / 2));
        r.set("GAIN", dbase::Value::number(gain));
        r.set("SUPPRESS", dbase::Value::logical(false));
        r.set("DECEDE", dbase::Value::logical(false));
        // IM from 2400 and FM from 2300; for example, 2350 gets "FM" and 2299 gets no title.
        r.set("TITRE", dbase::Value::text(elo >= 2400 ? "IM" : elo >= 2300 ? "FM" : ""));
        // A last-game date is set only for players with games, and it falls in the year before
        // today.
        if (games > 0) r.set("DER_JEUX", dbase::Value::date({options.today.year - 1, 1 + rng.below(12), 1 + rng.below(28)}));
        r.set("FEDERATION", dbase::Value::text(c.number < 400 || (c.number >= 700 && c.number < 800) ? "V" : "F"));
        r.set("CLUB", dbase::Value::number(c.number));
        // The FIDE number 200000 + i is given only to ratings of 1800 or more; it is unique
        // because i is.
        if (elo >= 1800) r.set("FIDE", dbase::Value::number(200000 + i));
        r.set("NATFIDE", dbase::Value::text("BEL"));
        table->append(r);
    }
    table->flush();
}

}  // namespace shell
