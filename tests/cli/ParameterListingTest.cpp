// quorvan-sim --list-parameters: one row per parameter of the table, named exactly as
// --set takes them, each default the built-in patient's value.

#include "RunSim.h"
#include "SimTestFolder.h"

#include "model/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ParameterListing : public SimTestFolder {
protected:
    ParameterListing() : SimTestFolder("quorvan_sim_listing_") {}
};

// The text of "key":"..." or of the number of "key":N in a JSON line.
std::string JsonValue(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) {
        return {};
    }
    size_t start = at + key.size() + 3;
    if (line[start] == '"') {
        return line.substr(start + 1, line.find('"', start + 1) - start - 1);
    }
    return line.substr(start, line.find_first_of(",}", start) - start);
}

} // namespace

TEST_F(ParameterListing, NamesAreTheTablesAndEveryDefaultIsTheBuiltInPatients) {
    const RunResult listing = RunSim("--list-parameters --format jsonl");
    ASSERT_EQ(listing.status, 0) << listing.err;
    const std::vector<std::string> rows = Lines(listing.out);
    ASSERT_EQ(rows.size(), ParameterTable().size());

    // Every listed name with its listed default given to --set: the runner takes them
    // all, and the patient it saves is the built-in one to the byte.
    std::string settings;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string name = JsonValue(rows[i], "name");
        EXPECT_EQ(name, ParameterTable()[i].name);
        EXPECT_FALSE(JsonValue(rows[i], "meaning").empty()) << name;
        EXPECT_FALSE(JsonValue(rows[i], "unit").empty()) << name;
        settings += " --set '" + name + "=" + JsonValue(rows[i], "default") + "'";
    }
    const std::string listed = (folder / "listed.ptn").string();
    const std::string builtIn = (folder / "built-in.ptn").string();
    const RunResult set = RunSim("--cycles 0 --save " + listed + settings);
    ASSERT_EQ(set.status, 0) << set.err;
    ASSERT_EQ(RunSim("--cycles 0 --save " + builtIn).status, 0);
    std::string a = Read(listed);
    std::string b = Read(builtIn);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 12u);
    // Bytes 8 to 11 are the date of investigation, the moment each patient was made.
    a.replace(8, 4, 4, '\0');
    b.replace(8, 4, 4, '\0');
    EXPECT_EQ(a, b);
}

TEST_F(ParameterListing, TableAndCsvHaveAHeaderAndOneRowPerParameter) {
    const RunResult table = RunSim("--list-parameters");
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> tableRows = Lines(table.out);
    ASSERT_EQ(tableRows.size(), ParameterTable().size() + 1);
    EXPECT_EQ(tableRows[0].rfind("name ", 0), 0u);
    const RunResult csv = RunSim("--list-parameters --format csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> csvRows = Lines(csv.out);
    ASSERT_EQ(csvRows.size(), ParameterTable().size() + 1);
    EXPECT_EQ(csvRows[0], "name;label;meaning;unit;default;lowest;highest;allowed");
    for (const std::string& row : csvRows) {
        if (row.rfind("Speed;", 0) == 0) {
            EXPECT_EQ(row, "Speed;Speed [rot/min];Rotary blood pump speed;rot/min;1000;1000;3000;");
        }
        if (row.rfind("LV.kChem;", 0) == 0) {
            EXPECT_EQ(row, "LV.kChem;kChem [Js/kmol];Left ventricle contractility: active wall "
                           "stress per unit of intracellular calcium;Pa/(mol/l);1.64e+08;;;"
                           "0 or above");
        }
    }
    // The table's last column says the same; "any" where every value is allowed.
    EXPECT_EQ(tableRows[0].substr(tableRows[0].size() - 7), "allowed");
    EXPECT_EQ(tableRows[1].substr(tableRows[1].size() - 6), "0 or 1"); // Activate[0]
}

TEST_F(ParameterListing, EachParameterSaysWhatItCanHoldAtAll) {
    const RunResult listing = RunSim("--list-parameters --format jsonl");
    ASSERT_EQ(listing.status, 0) << listing.err;
    const struct {
        const char* name;
        const char* allowed; // as JSON: a quoted text or null
    } cases[] = {
        {"R[9]", "\"above 0\""},
        {"C[4]", "\"above 0\""},
        {"L[2]", "\"above 0\""},
        {"ValveTime[3]", "\"above 0\""},
        {"FlowArea[0]", "\"above 0\""},
        {"Consistency", "\"above 0\""},
        {"Weight", "\"above 0\""},
        {"Height", "\"above 0\""},
        {"DialysisPeriod", "\"above 0\""},
        {"Incompetence[3]", "\"0 to 1\""},
        {"Activate[2]", "\"0 or 1\""},
        {"Frequency", "\"at least 0.001\""},
        // An unstressed volume may be 0, but not where a vessel's conductance divides by it.
        {"VU[4]", "\"0 or above\""},
        {"VU[5]", "\"above 0\""},
        {"RA.r", "\"above 0\""},
        {"LV.V0", "\"above 0\""},
        {"LV.E", "\"0 or above\""},
        {"Speed", "null"},
        {"PAmpl", "null"},
        {"RA.cIst", "null"},
    };
    const std::vector<std::string> rows = Lines(listing.out);
    for (const auto& c : cases) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& line) {
            return JsonValue(line, "name") == c.name;
        });
        ASSERT_NE(row, rows.end()) << c.name;
        EXPECT_NE(row->find(std::string(",\"allowed\":") + c.allowed + "}"), std::string::npos)
            << *row;
    }
}
