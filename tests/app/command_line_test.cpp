#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace trasfo::app {
namespace {

struct Case {
    std::vector<const char*> arguments;
    Request request;
    bool workshop;
    const char* refusal;  // the start of the refusal's line, for refusals
};

CommandLine read(const std::vector<const char*>& arguments) {
    return read_command_line(arguments);
}

TEST(CommandLineTest, OptionsOperandsAndRefusalsByTheGnuConventions) {
    const std::vector<Case> cases = {
        {{}, Request::run, false, ""},
        {{"--help"}, Request::help, false, ""},
        {{"-h"}, Request::help, false, ""},
        {{"--version"}, Request::version, false, ""},
        {{"-V"}, Request::version, false, ""},
        {{"--vers"}, Request::version, false, ""},
        {{"--h"}, Request::help, false, ""},
        {{"--officina"}, Request::run, true, ""},
        {{"--off", "--"}, Request::run, true, ""},
        // The first that decides wins, operands before it included.
        {{"--help", "--bogus"}, Request::help, false, ""},
        {{"-Vh"}, Request::version, false, ""},
        {{"progetto.dat", "--help"}, Request::help, false, ""},
        {{"--bogus", "--help"}, Request::refusal, false, "trasfo: opzione sconosciuta: --bogus;"},
        {{"-x"}, Request::refusal, false, "trasfo: opzione sconosciuta: -x;"},
        {{"-hx"}, Request::help, false, ""},
        {{"-xh"}, Request::refusal, false, "trasfo: opzione sconosciuta: -x;"},
        {{"--"}, Request::run, false, ""},
        {{"--", "--help"}, Request::run, false, ""},
        {{"progetto.dat"}, Request::run, false, ""},
        {{"-"}, Request::run, false, ""},
        {{"uno", "--officina", "due", "tre"},
         Request::refusal,
         true,
         "trasfo: argomento non previsto: due;"},
        {{"--", "uno", "-h"}, Request::refusal, false, "trasfo: argomento non previsto: -h;"},
        {{"--help=1"}, Request::refusal, false, "trasfo: l'opzione --help non vuole valori;"},
        {{"--=x"}, Request::refusal, false, "trasfo: opzione sconosciuta: --;"},
        {{"---help"}, Request::refusal, false, "trasfo: opzione sconosciuta: ---help;"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* argument : c.arguments) {
            shown += std::string(argument) + " ";
        }
        SCOPED_TRACE("arguments: " + shown);
        const CommandLine line = read(c.arguments);
        EXPECT_EQ(line.request, c.request);
        EXPECT_EQ(line.workshop, c.workshop);
        EXPECT_EQ(line.refusal.substr(0, std::string(c.refusal).size()), c.refusal);
        if (c.request == Request::refusal) {
            EXPECT_NE(line.refusal.find("trasfo --help"), std::string::npos);
            EXPECT_EQ(line.refusal.find('\n'), std::string::npos);
        }
    }
}

// The one operand names the design, whole, with or without the ".dat" of a shell's completion.
TEST(CommandLineTest, TheOperandNamesTheDesign) {
    const struct {
        std::vector<const char*> arguments;
        std::optional<std::string> design;
    } cases[] = {
        {{}, std::nullopt},
        {{"super5"}, "super5"},
        {{"super5.dat"}, "super5"},
        {{"SUPER5.DAT"}, "SUPER5"},
        {{"--officina", "super5.dat"}, "super5"},
        {{"super5", "--officina"}, "super5"},
        {{"a,b.dat"}, "a,b"},
        {{"progetto.dat.dat"}, "progetto.dat"},
        {{"dat"}, "dat"},
        {{".dat"}, ".dat"},
        {{"super5.txt"}, "super5.txt"},
        {{"--", "--help"}, "--help"},
        {{"-"}, "-"},
        {{""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "none" : c.arguments.front());
        const CommandLine line = read(c.arguments);
        EXPECT_EQ(line.request, Request::run);
        EXPECT_EQ(line.design, c.design);
    }
}

// --officina or TRASFO_OFFICINA make the bench; --classico wins over both.
TEST(CommandLineTest, TheBenchByOptionOrEnvironmentAndTheClassicProgramForced) {
    const struct {
        std::vector<const char*> arguments;
        std::optional<std::string> officina;
        bool bench;
    } cases[] = {
        {{}, std::nullopt, false},
        {{"--officina"}, std::nullopt, true},
        {{}, "1", true},
        {{}, "si", true},
        {{}, "", false},
        {{}, "0", false},
        {{"--officina"}, "0", true},
        {{"--classico"}, "1", false},
        {{"--officina", "--classico"}, std::nullopt, false},
        {{"--classico", "--officina"}, "1", false},
        {{"--clas", "super5"}, "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.arguments.size()) + " arguments, TRASFO_OFFICINA " +
                     c.officina.value_or("unset"));
        const CommandLine line = read(c.arguments);
        ASSERT_EQ(line.request, Request::run);
        EXPECT_EQ(runs_as_bench(line, c.officina), c.bench);
    }
}

// The bytes a FILE received, and whether writing them failed.
std::string contents(std::FILE* file) {
    std::rewind(file);
    std::string bytes;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        bytes += static_cast<char>(c);
    }
    return bytes;
}

TEST(CommandLineTest, AnswersPrintTheirTextAndGiveTheExitStatus) {
    struct Answer {
        Request request;
        int status;
        const char* out_start;
        const char* err_start;
    };
    const std::vector<Answer> answers = {
        {Request::help, 0, "Uso: trasfo [OPZIONE]... [NOME]\n", ""},
        {Request::version, 0, "trasfo " TRASFO_VERSION "\n", ""},
        {Request::refusal, 2, "", "trasfo: opzione sconosciuta: -x;"},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.out_start);
        CommandLine line;
        line.request = answer.request;
        line.refusal = read({"-x"}).refusal;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(out != nullptr && err != nullptr);
        EXPECT_EQ(answer_command_line(line, out, err, "ANSI_X3.4-1968"), answer.status);
        const std::string printed = contents(out);
        const std::string complaint = contents(err);
        EXPECT_TRUE(printed.starts_with(answer.out_start)) << printed;
        EXPECT_TRUE(complaint.starts_with(answer.err_start)) << complaint;
        for (const char byte : printed + complaint) {
            EXPECT_LT(static_cast<unsigned char>(byte), 128) << "in an ASCII locale";
        }
        std::fclose(out);
        std::fclose(err);
    }
    EXPECT_EQ(answer_command_line(CommandLine{}, stdout, stderr, "UTF-8"), std::nullopt);
}

TEST(CommandLineTest, AFullOutputIsAFailure) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) {
        GTEST_SKIP() << "no /dev/full";
    }
    std::FILE* err = std::tmpfile();
    CommandLine line;
    line.request = Request::help;
    EXPECT_EQ(answer_command_line(line, full, err, "UTF-8"), 1);
    EXPECT_TRUE(contents(err).starts_with("trasfo: impossibile scrivere il testo: "))
        << contents(err);
    std::fclose(full);
    std::fclose(err);
}

TEST(CommandLineTest, TheHelpFitsAnEightyColumnTerminal) {
    std::size_t start = 0;
    const std::string help = platform::text_in_charset(usage_text(), "ANSI_X3.4-1968");
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
        start = end + 1;
    }
}

}  // namespace
}  // namespace trasfo::app
