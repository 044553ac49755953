// The inspection tool: what it says is what the library does, and it leaves no trace.
#include "ostrel/ostrel.h"
#include "settor2/product_locations_c.h"
#include "statistic_impl/last_active_dates.h"
#include "support/collector.h"
#include "support/profile.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>

using namespace test_support;

namespace {

class ostrelctl : public testing::Test {
protected:
    ostrelctl() {
        profile.set("OSTREL_COLLECTION_URL", collector.url());
        profile.set("OSTREL_CORPORATE_DOMAIN", "localhost");
        write_file(folder / "statistic" / "enabled_stat_events.xml",
                   "<bag><event><name>menu</name></event></bag>");
    }

    /// @return the exit status; what was printed is in output
    int run(const std::string& arguments) {
        const std::string file = (profile.folder() / "output").string();
        const int status = std::system((OSTRELCTL " " + arguments + " >" + file + " 2>&1").c_str());
        output = read_file(file).value_or("");
        return WEXITSTATUS(status);
    }

    texts_t previewed(const std::string& features) {
        run("preview --product product --product-version '1 & 2' --product-folder " + folder.string() + " " +
            features);
        texts_t bodies;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("  v=1&", 0) == 0)
                bodies.push_back(line.substr(2));
        return bodies;
    }

    texts_t received(const texts_t& features) const {
        const auto before = static_cast<std::ptrdiff_t>(collector.bodies().size());
        const std::string path = folder.string();
        const settor2_product_locations_t locations = {{1, 0, 0}, "", path.c_str(), "", 0};
        settor2_install_product_locations(&locations);
        statistic_handle_t* const handle = ostrel_create_statistic("product", "1 & 2");
        for (const std::string& feature : features)
            ostrel_notify_feature_usage(handle, feature.c_str());
        ostrel_destroy_statistic(handle);
        settor2_install_product_locations(nullptr);
        const texts_t bodies = collector.bodies();
        return {bodies.begin() + before, bodies.end()};
    }

    /// Every file with its content.
    std::map<fs::path, std::string> state() const {
        std::map<fs::path, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(profile.local_app_data()))
            files[entry.path()] = entry.is_directory() ? "" : read_file(entry.path()).value_or("");
        return files;
    }

    profile_t profile;
    const collector_t collector;
    const fs::path folder = profile.folder() / "pro";
    std::string output;
};

} // namespace

TEST_F(ostrelctl, a_preview_is_what_a_collector_receives) {
    const struct {
        const char* answer;
        const char* force;
        int days;
        bool has_lock; ///< a host then counts no earlier day
        std::size_t hits;
    } rows[] = {
        {"1", "", 3, false, 3}, {"1", "", 4, true, 3}, {"0", "", 4, false, 0}, {"0", "1", 2, false, 3}};
    const auto today = OSTREL_NAMESPACE::last_active_dates_t::today();
    const std::string day = "<item><Y type=\"int\">" + std::to_string(today.year) +
                            "</Y><M type=\"int\">1</M><D type=\"int\">1</D></item>";
    const fs::path lock = profile.statistic_dir() / "last_active_dates.lock";
    write_file(profile.statistic_dir() / "uuid.xml", "<bag><UUID>an id</UUID></bag>");
    for (const auto& row : rows) {
        std::string days;
        for (int i = 0; i < row.days; ++i)
            days += day;
        write_file(profile.statistic_dir() / "last_active_dates.xml", "<bag>" + days + "</bag>");
        write_file(profile.virk(), row.answer);
        if (row.has_lock)
            write_file(lock, "");
        profile.set("NORVANE_FORCE_FEEDBACK", row.force);
        const auto before = state();
        const texts_t expected = previewed("'menu.caf\xC3\xA9 x' menu nothing run.tool run.a.b");
        EXPECT_EQ(state(), before);
        EXPECT_EQ(expected.size(), row.hits);
        EXPECT_EQ(expected, received({"menu.caf\xC3\xA9 x", "menu", "nothing", "run.tool", "run.a.b"}));
        fs::remove(lock);
    }
}

TEST_F(ostrelctl, the_exit_status_and_the_words_follow_the_decision) {
    profile.set("http_proxy", "http://me:secret@proxy:8080");
    const struct {
        const char* arguments;
        int status;
        const char* words;
        std::size_t files = 2; ///< the company folder with the answer, and nothing else
    } rows[] = {
        {"status", 1, "\n=> consent                     no           no answer on file", 0},
        {"consent", 1, "answer: none", 0},
        {"status --json", 1, "\"verdict\": \"not_agreed\",\n      \"finding\": \"no answer on file", 0},
        {"consent yes", 0, "answer: yes"},
        {"status", 0, "http://me:***@proxy:8080"},
        {"preview run.a", 0, "&cid=NEW-MACHINE-ID&an=vemtra&av=unknown&cd1="},
        {"preview run.a nothing", 1, "the event filter does not list it"},
        {"preview --filter /dev/null run.a", 0, "The event filter is not a file"},
        {"consent no", 0, "answer: no"},
        {"status --product other", 1, "\n=> consent                     no           the user has refused"},
        {"", 2, "a command is required"},
        {"stauts", 2, "not expected: stauts\nTry: ostrelctl status"},
        {"preview", 2, "NAME is required"},
        {"consent maybe", 2, "maybe not in {yes,no}"},
        {"--version", 0, "ostrelctl 1.5.6\n"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(run(row.arguments), row.status) << row.arguments;
        EXPECT_NE(output.find(row.words), std::string::npos) << output;
        EXPECT_EQ(output.find("secret"), std::string::npos);
        EXPECT_EQ(state().size(), row.files) << row.arguments;
    }
}
