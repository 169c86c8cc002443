/*
 * Defines the field lists and production-index tags of the program's fixed tables. Each layout is
 * built once, on first call, into a function-local static and returned by reference. Tables whose
 * columns follow a numbered pattern are built by a lambda that appends the generated fields.
 * forRelativePath maps a path back to one of these layouts by comparing normalised forms. It
 * recognises per-tournament grid files by their folder and suffix letter, the same letters that
 * gridPath, sortedGridPath and pairingSchedulePath append to an identifier.
 */
#include "layouts.h"

#include <algorithm>

namespace dbase::layouts {

namespace {
using F = FieldDef;

// Canonical form for comparing paths: forward slashes become backslashes, leading separators are
// dropped and letters are upper-cased. Thus "/datas/tournois.dbf" and "Datas\Tournois.DBF" both
// become "DATAS\TOURNOIS.DBF".
std::string normalise(std::string_view p) {
    std::string s(p);
    std::replace(s.begin(), s.end(), '/', '\\');
    while (!s.empty() && s.front() == '\\') s.erase(0, 1);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
}  // namespace

const TableLayout& tournaments() {
    // The brace lists give the path, then the fields in file order, then the tags as name and
    // expression pairs.
    static const TableLayout t{
        "Datas\\Tournois.DBF",
        {F::character("ID", 8), F::logical("VERU"), F::character("INTITULE", 50), F::character("ABREV", 3), F::date("DEBUT"),
         F::date("FIN"), F::character("FORMUL", 10), F::character("TIMING", 35), F::character("ENDROIT", 35),
         F::character("ORGANIS", 35), F::memo("NOTE"), F::numeric("NBRJOU", 2), F::numeric("DIVISION", 2),
         F::character("SERIE", 1), F::character("APPARIEM", 10), F::character("TYPE", 10), F::character("DEPARTAG", 20)},
        {{"ID", "ID"}}};
    return t;
}

const TableLayout& games() {
    // The DTDSRT expression turns the date into a single year*10000+month*100+day number with
    // Str(). It then appends TOURNOI, str(DIVISION), SERIE, str(RONDE) and str(TABLEAU), so the
    // function names may be in any case. The RECNO tag orders rows by RecNo().
    static const TableLayout t{
        "Datas\\Part24L.DBF",
        {F::date("DATE"), F::character("TOURNOI", 10), F::character("RES", 6), F::numeric("MAT_B", 6),
         F::character("NOM_B", 32), F::numeric("ELO_B", 4), F::character("EQUIPE_B", 20), F::numeric("MAT_N", 6),
         F::character("NOM_N", 32), F::numeric("ELO_N", 4), F::character("EQUIPE_N", 20), F::logical("SENDING"),
         F::character("FORMULAIRE", 1), F::logical("ELO"), F::numeric("RONDE", 2), F::numeric("TABLEAU", 2),
         F::numeric("DIVISION", 2), F::character("SERIE", 1), F::numeric("NUM_EQU_B", 4), F::numeric("NUM_EQU_N", 4),
         F::numeric("APPAR", 4), F::logical("SENDFIDE"), F::numeric("CLUB_B", 6), F::numeric("CLUB_N", 6),
         F::numeric("CLB_ICN_B", 6), F::numeric("CLB_ICN_N", 6)},
        {{"DATE", "DATE"},
         {"DTDSRT",
          "Str((10000*Year(DATE))+(100*month(Date))+Day(Date))+TOURNOI+str(DIVISION)+SERIE+str(RONDE)+str(TABLEAU)"},
         {"MAT_B", "MAT_B"},
         {"MAT_N", "MAT_N"},
         {"RECNO", "RecNo()"}}};
    return t;
}

const TableLayout& invertedGames() {
    // The tag list is empty, so no production index is declared for this table.
    static const TableLayout t{
        "Datas\\PartInve.DBF",
        {F::date("DATE_PRT"), F::logical("VERU"), F::logical("ELO"), F::character("TOURNOI", 8), F::numeric("DIVISION", 2),
         F::character("SERIE", 1), F::numeric("RONDE", 2), F::numeric("TABLEAU", 2), F::character("COULEUR", 1),
         F::numeric("RES", 3, 1), F::numeric("MAT_J", 7), F::character("NOM_J", 25), F::numeric("CLUB_J", 6),
         F::numeric("ELO_J", 4), F::character("EQUIPE_J", 20), F::numeric("MAT_A", 7), F::character("NOM_A", 25),
         F::numeric("CLUB_A", 6), F::numeric("ELO_A", 4), F::character("EQUIPE_A", 20)},
        {}};
    return t;
}

const TableLayout& performance() {
    // This table also declares no tags.
    static const TableLayout t{
        "Datas\\Perform.DBF",
        {F::numeric("PERFORM", 4), F::numeric("MATRICULE", 7), F::character("NOM_PRENOM", 25), F::numeric("ELO", 4),
         F::numeric("SOMME_ADV", 6), F::numeric("MOYEN_ADV", 4), F::numeric("POINTS", 4, 1), F::numeric("NBR_PART", 2),
         F::numeric("POURCENT", 4), F::numeric("GAIN", 4)},
        {}};
    return t;
}

const TableLayout& clubPlayers() {
    // A lambda builds this layout because the eleven one-character columns R1 to R11 are
    // generated. The layout ends with 31 fields, NOTE_INTER and CLUB coming after the generated
    // ones.
    static const TableLayout t = [] {
        TableLayout l;
        l.relativePath = "Datas\\JrClub.DBF";
        l.fields = {F::numeric("MATRICULE", 6), F::character("NOM_PRENOM", 32), F::numeric("COTISATION", 4),
                    F::logical("INTERCLUBS"), F::logical("BULLETIN"), F::numeric("ELO", 4), F::numeric("ELO_ADAPTE", 4),
                    F::numeric("GAIN", 4), F::numeric("PARTIES", 4), F::character("NUM", 8), F::character("ADRESSE", 30),
                    F::numeric("CODE_POST", 4), F::character("LOCALITE", 25), F::character("TELEPHONE", 13),
                    F::character("AUTO", 6), F::date("DATE_NAISS"), F::memo("NOTE"), F::numeric("EQUIPE", 4)};
        for (int r = 1; r <= 11; ++r) l.fields.push_back(F::character("R" + std::to_string(r), 1));
        l.fields.push_back(F::memo("NOTE_INTER"));
        l.fields.push_back(F::numeric("CLUB", 6));
        // A third member marks a tag as descending, in the member order used by MdxFile::tagDefs.
        // ELO and ELO_ADAPTE therefore list the highest values first.
        l.tags = {{"MATRICULE", "MATRICULE"}, {"NOM_PRENOM", "NOM_PRENOM"}, {"ELO", "ELO", true}, {"ELO_ADAPTE", "ELO_ADAPTE", true}};
        return l;
    }();
    return t;
}

const TableLayout& federationPlayers() {
    // It has four tags, of which only ELO_CALCUL is descending.
    static const TableLayout t{
        "VERU\\PLAYER.DBF",
        {F::numeric("MATRICULE", 6), F::character("NOM_PRENOM", 32), F::character("SEXE", 1), F::numeric("PTARECUPER", 4),
         F::date("DATE_NAISS"), F::numeric("ELO_PRECE", 4), F::numeric("PART_PRECE", 4), F::numeric("ADVERSAIRE", 8),
         F::numeric("ELO_CALCUL", 4), F::numeric("PART_CALCU", 4), F::numeric("MODIFY_ELO", 4), F::logical("SUPPRESS"),
         F::logical("CLAS_R1_R2"), F::numeric("NOMBRE_R2", 4), F::character("TITRE", 3), F::numeric("PERFORMAN", 8),
         F::date("DER_JEUX"), F::numeric("GAIN", 4), F::character("FEDERATION", 2), F::logical("CTR_RUN_1"),
         F::numeric("CLUB", 6), F::numeric("FIDE", 10), F::character("ARBITRE", 4), F::character("NOUV_MOD", 4),
         F::character("NATFIDE", 3), F::logical("DECEDE")},
        {{"CLUB", "CLUB"}, {"MATRICULE", "MATRICULE"}, {"NOM_PRENOM", "NOM_PRENOM"}, {"ELO_CALCUL", "ELO_CALCUL", true}}};
    return t;
}

const TableLayout& grid() {
    // relativePath stays empty because grid files are named per tournament; forRelativePath fills
    // in the path. The layout has 5 fixed columns, J1 to J32 of width 2, then TOTAL and DEPARTAG,
    // for 39 fields.
    static const TableLayout t = [] {
        TableLayout l;
        l.fields = {F::numeric("NUM", 2), F::numeric("MATRICULE", 6), F::character("NOM_PRENOM", 25),
                    F::numeric("ELO_CALCUL", 4), F::character("FORFAIT", 1)};
        for (int j = 1; j <= 32; ++j) l.fields.push_back(F::character("J" + std::to_string(j), 2));
        l.fields.push_back(F::numeric("TOTAL", 4, 1));
        l.fields.push_back(F::numeric("DEPARTAG", 6, 2));
        return l;
    }();
    return t;
}

const TableLayout& pairingSchedule() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields = {F::date("DATERD"), F::character("RONDE", 11)};
        // T1 to T16 make 18 fields in all, and only DATERD is indexed.
        for (int b = 1; b <= 16; ++b) l.fields.push_back(F::character("T" + std::to_string(b), 5));
        l.tags = {{"DATERD", "DATERD"}};
        return l;
    }();
    return t;
}

// forRelativePath reads back the suffix letters G, T and A appended here. For example,
// gridPath("X1") gives GRIDS\X1G.DBF.
std::string gridPath(std::string_view id) { return "GRIDS\\" + std::string(id) + "G.DBF"; }
std::string sortedGridPath(std::string_view id) { return "GRIDS\\" + std::string(id) + "T.DBF"; }
std::string pairingSchedulePath(std::string_view id) { return "GRIDS\\" + std::string(id) + "A.DBF"; }

std::optional<TableLayout> forRelativePath(std::string_view relativePath) {
    const std::string p = normalise(relativePath);
    // System tables are matched first by their whole normalised path.
    for (const TableLayout* t : {&tournaments(), &games(), &invertedGames(), &performance(), &clubPlayers(), &federationPlayers()})
        if (normalise(t->relativePath) == p) return *t;
    // Otherwise a grid path must start with GRIDS\, end in .DBF and have more than 11 characters,
    // which leaves at least one identifier character before the suffix letter. For example,
    // "grids/AB7G.dbf" normalises to GRIDS\AB7G.DBF, 14 characters, kind 'G'.
    if (p.rfind("GRIDS\\", 0) == 0 && p.size() > 11 && p.substr(p.size() - 4) == ".DBF") {
        char kind = p[p.size() - 5];
        // Letter A gets the schedule layout, while G and T share the grid layout, and any other
        // letter yields nullopt. The returned copy keeps the caller's spelling of the path, not
        // the normalised one.
        TableLayout l = kind == 'A' ? pairingSchedule() : grid();
        if (kind != 'A' && kind != 'G' && kind != 'T') return std::nullopt;
        l.relativePath = std::string(relativePath);
        return l;
    }
    return std::nullopt;
}

}  // namespace dbase::layouts
