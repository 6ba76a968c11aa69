// docs/backends.md lists exactly what a back end writes: every function of the
// desktop's drivers, of the queue's hooks and of a message system, with whether
// it has a default. A function added, removed or given a default without the
// table saying so fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::filesystem::path kRoot = std::filesystem::path(__FILE__).parent_path() / "../..";

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The doc's driver names for the classes that declare the functions.
const std::map<std::string, std::string> kDrivers = {
    {"CDesktop", "desktop"},        {"CSystemDriver", "system"},  {"CScreenDriver", "screen"},
    {"CWindowDriver", "windows"},   {"CModalDriver", "modal UI"}, {"CQueuedDesktop", "queue"},
    {"CMessageSystem", "messages"},
};

struct Function {
    std::string driver, name;
    bool bDefault = false;
    auto operator<=>(const Function&) const = default;
};

// The virtual functions of the drivers' classes in a header, but destructors.
void AddDeclared(const std::string& header, std::set<Function>& out) {
    std::string driver;
    size_t at = 0;
    for (;;) {
        const size_t cls = header.find("\nclass ", at), virt = header.find("virtual ", at);
        if (cls == std::string::npos && virt == std::string::npos) break;
        if (cls < virt) {
            const size_t name = cls + 7, end = header.find_first_of(" :{;", name);
            const auto it = kDrivers.find(header.substr(name, end - name));
            driver = it != kDrivers.end() ? it->second : "";
            at = end;
            continue;
        }
        const size_t open = header.find('(', virt), semi = header.find(';', virt),
                     brace = header.find('{', virt);
        at = std::min(semi, brace) + 1;
        const size_t start = header.find_last_of(" &*", open - 1) + 1;
        const std::string name = header.substr(start, open - start);
        if (driver.empty() || name.starts_with("~")) continue;
        const std::string tail = header.substr(open, std::min(semi, brace) - open);
        out.insert({driver, name, brace < semi && tail.find("= 0") == std::string::npos});
    }
}

// The rows of the doc's table "| Driver | Function | Default |".
std::set<Function> Listed(const std::string& doc) {
    std::set<Function> out;
    std::istringstream lines(doc.substr(doc.find("| Driver | Function | Default |")));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);  // |---|
    while (std::getline(lines, line) && line.starts_with("| ")) {
        std::istringstream cells(line.substr(2));
        std::string driver, function, def;
        std::getline(cells, driver, '|');
        std::getline(cells, function, '|');
        std::getline(cells, def, '|');
        const auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(" `"));
            s.erase(s.find_last_not_of(" `") + 1);
            return s;
        };
        out.insert({trim(driver), trim(function), !trim(def).starts_with("none")});
    }
    return out;
}

TEST(BackendsDoc, ListsEveryDriverFunctionAndItsDefault) {
    std::set<Function> declared;
    for (const char* header :
         {"platform/framework/desktop.h", "platform/framework/queue.h", "platform/framework/messagesystem.h"})
        AddDeclared(ReadText(kRoot / header), declared);
    ASSERT_GT(declared.size(), 40u) << "the headers were not read";
    const std::set<Function> listed = Listed(ReadText(kRoot / "docs/backends.md"));
    for (const Function& f : declared)
        EXPECT_TRUE(listed.contains(f))
            << f.driver << " " << f.name << (f.bDefault ? " (with a default)" : "")
            << " is not listed so in docs/backends.md";
    for (const Function& f : listed)
        EXPECT_TRUE(declared.contains(f))
            << f.driver << " " << f.name << (f.bDefault ? " (with a default)" : "")
            << " is listed in docs/backends.md but not declared so";
}

}  // namespace
