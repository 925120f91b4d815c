// The report (F): the 32-line file of the default design byte for byte, the listed secondaries,
// the completion tone, and a failure that leaves the design untouched.
#include <sys/resource.h>

#include "files/files.h"
#include "files_fixture.h"

namespace trasfo::files {
namespace {

using ReportTest = FilesTest;

const std::string equals_rule(97, '=');
const std::string hyphen_rule(97, '-');

std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

const std::string primary_line =
    "Prim.  Volt  220 / Amp  0.21\tSpire 1072\t Diam.filo  2Ammq  nudo 0.380 /smaltato 0.410 ";

std::vector<std::string> default_report_lines() {
    return {
        "",
        "",
        "",
        "RADIO: ULTIMO",
        "",
        "",
        "",
        "Dati Trasformatore Alimentazione                 (by zorvak)",
        equals_rule,
        "",
        "",
        primary_line,
        hyphen_rule,
        "",
        "Volt Sec1    4.0 / Amp 0.700\tSpire   20\t Diam.filo  2A mmq nudo 0.700 /smaltato 0.748 ",
        "",
        "Volt Sec2    6.3 / Amp 2.200\tSpire   32\t Diam.filo  2A mmq nudo 1.200 /smaltato 1.262 ",
        "",
        "Volt Sec3  320   / Amp 0.035\tSpire 1630\t Diam.filo  3A mmq nudo 0.150 /smaltato 0.170 ",
        "",
        "Volt Sec4  320   / Amp 0.035\tSpire 1630\t Diam.filo  3A mmq nudo 0.150 /smaltato 0.170 ",
        hyphen_rule,
        "",
        "Watt consumati  46.9  ",
        "Watt erogati  39.1  ",
        "",
        "Weber lamierini 10000 per mq ",
        "",
        "Sezione netta nucleo  9.2 cmq ",
        "",
        "Spire / Volt    4.874",
        hyphen_rule,
    };
}

TEST_F(ReportTest, TheDefaultDesignGivesThe32LinesAndTheTone) {
    terminal.type_text("\r");
    write_report(app.console, app.design, app.results);
    EXPECT_EQ(contents_of("ULTIMO.txt"), crlf_lines(default_report_lines()));
    EXPECT_EQ(files_in_directory(), std::vector<std::string>{"ULTIMO.txt"});

    ASSERT_EQ(terminal.tones.size(), 1u);
    const std::vector<int> frequencies = {3520, 1760, 1976, 1047, 1976, 1760};
    ASSERT_EQ(terminal.tones[0].size(), frequencies.size());
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        EXPECT_EQ(terminal.tones[0][i].frequency_hz, frequencies[i]);
        EXPECT_EQ(terminal.tones[0][i].duration_ms, 18.75);
    }
    // The form is drawn again with the design name, which the report keeps.
    EXPECT_EQ(testing::text_at(console.screen(), 1, 58, 7), "ULTIMO ");
    EXPECT_EQ(app.design.name, "ULTIMO");
}

TEST_F(ReportTest, TheConsumedPowerIsTheCalculationsOneWithExtraWatts) {
    app.design.extra_watts = 0.5f;
    recalculate();
    terminal.type_text("\r");
    write_report(app.console, app.design, app.results);
    // (39.06 + 0.5) x 1.2, as on the form; the delivered power stays.
    const std::string report = contents_of("ULTIMO.txt");
    EXPECT_NE(report.find("\r\nWatt consumati  47.5  \r\nWatt erogati  39.1  \r\n"),
              std::string::npos);
}

TEST_F(ReportTest, OnlySecondariesWithAVoltageAreListedAndNumberedInOrder) {
    app.design.value(design::Design::voltage_field(1)) = 0;
    app.design.value(design::Design::current_field(1)) = 0.7f;  // listed by voltage, not current
    app.design.value(design::Design::voltage_field(3)) = 5;
    app.design.value(design::Design::current_field(3)) = 0;
    app.design.value(design::Design::density_field(3)) = 2.5f;
    recalculate();
    terminal.type_text("\"radio, 5\"\r");
    write_report(app.console, app.design, app.results);

    const std::string report = contents_of("radio, 5.txt");
    EXPECT_NE(report.find("\r\nRADIO: RADIO, 5\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n\r\nVolt Sec1    6.3 / Amp 2.200\t"), std::string::npos);
    EXPECT_NE(report.find("\r\n\r\nVolt Sec2    5.0 / Amp 0.000\t"), std::string::npos);
    EXPECT_NE(
        report.find(" 3A mmq nudo 0.000 /smaltato 0.000 \r\n\r\nVolt Sec3  320   / Amp 0.035\t"),
        std::string::npos);
    EXPECT_NE(report.find("\r\n\r\nVolt Sec4  320   / Amp 0.035\t"), std::string::npos);
    EXPECT_EQ(report.find("Sec5"), std::string::npos);
    EXPECT_EQ(app.design.name, "ULTIMO");
}

TEST_F(ReportTest, WithoutSecondariesTheTwoRulesFollowThePrimaryLine) {
    for (int k = 1; k <= design::secondary_count; ++k) {
        app.design.value(design::Design::voltage_field(k)) = 0;
    }
    recalculate();
    terminal.type_text("vuoto\r");
    write_report(app.console, app.design, app.results);
    const std::string report = contents_of("vuoto.txt");
    EXPECT_NE(report.find("smaltato "), std::string::npos);
    EXPECT_NE(report.find(" \r\n" + hyphen_rule + "\r\n" + hyphen_rule + "\r\n\r\nWatt consumati"),
              std::string::npos);
}

TEST_F(ReportTest, AFailedReportSaysWhyKeepsTheEarlierFileAndPlaysNoTone) {
    write_file("ULTIMO.txt", "earlier\r\n");
    const int outcome = in_child_process([this] {
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 100;
        }
        const design::Design before = app.design;
        terminal.type_text("\r ");
        write_report(app.console, app.design, app.results);
        if (message_row() !=
            "Errore: impossibile scrivere ULTIMO.txt (disco pieno) - premere un tasto") {
            return 101;
        }
        if (!terminal.tones.empty()) {
            return 102;
        }
        const bool untouched = app.design.values == before.values &&
                               app.design.extra_watts == before.extra_watts &&
                               app.design.name == before.name;
        return untouched ? 0 : 103;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(contents_of("ULTIMO.txt"), "earlier\r\n");
    EXPECT_EQ(files_in_directory(), std::vector<std::string>{"ULTIMO.txt"});
}

}  // namespace
}  // namespace trasfo::files
