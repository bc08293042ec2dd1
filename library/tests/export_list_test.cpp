// The list of exports against the public header. The library build already
// checks each listed function's type against its declaration; what the
// compiler cannot see is a declaration that is missing from the list, or an
// ordinal written differently in the two places.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "export_table.h"

namespace tarnixio::testing {
namespace {

// Each declaration in the header reads "/* ordinal */ TARNIXIO_API int32_t name(".
std::map<std::string, int> declaredOrdinals(const std::string& headerPath) {
    std::ifstream in(headerPath);
    std::stringstream text;
    text << in.rdbuf();
    const std::string header = text.str();
    const std::regex declaration(R"(/\* (\d+) \*/\s*TARNIXIO_API\s+int32_t\s+(\w+)\s*\()");
    std::map<std::string, int> ordinals;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration);
         it != std::sregex_iterator(); ++it)
        ordinals[(*it)[2].str()] = std::stoi((*it)[1].str());
    return ordinals;
}

TEST(ExportList, NamesTheFunctionsOfThePublicHeaderWithTheirOrdinals) {
    std::map<std::string, int> listed;
    for (const ExportInfo& e : kExports) listed[std::string(e.name)] = e.ordinal;
    const auto declared = declaredOrdinals(TARNIXIO_PUBLIC_HEADER);
    ASSERT_EQ(declared.size(), 45u) << "declarations found in " << TARNIXIO_PUBLIC_HEADER;
    EXPECT_EQ(listed, declared);
}

TEST(ExportList, NamesAndOrdinalsAreUnique) {
    std::map<std::string, int> names;
    std::map<int, int> ordinals;
    for (const ExportInfo& e : kExports) {
        EXPECT_EQ(++names[std::string(e.name)], 1) << e.name;
        EXPECT_EQ(++ordinals[e.ordinal], 1) << e.ordinal;
    }
}

}  // namespace
}  // namespace tarnixio::testing
