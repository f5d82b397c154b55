// The examples that the README's usage and the manual page show, run as
// shown on a terminal, with a file whose title would set the window's title
// and write the clipboard: no pipeline of them lets the terminal get those
// commands.

#include "driver/program_runner.h"
#include "fixture/compiled_file_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace cfgshow::test {
namespace {

// The examples are commands of a POSIX shell; the test is skipped elsewhere.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define CFGSHOW_POSIX_SHELL 1
#endif

#ifdef CFGSHOW_POSIX_SHELL
struct Example {
    std::string where;
    std::string commands;
};

std::string source_file(const std::string& name) { return read_file(std::filesystem::path(CFGSHOW_SOURCE_DIR) / name); }

// The text of `text` from the line `start` up to the next line that begins
// with `next`.
std::string_view section(std::string_view text, std::string_view start, std::string_view next)
{
    const std::size_t at = text.find(start);
    if (at == std::string_view::npos) {
        return {};
    }
    text.remove_prefix(at + start.size());
    return text.substr(0, text.find(next));
}

std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Each block of lines indented by four spaces in the README's Usage.
std::vector<Example> readme_examples()
{
    std::vector<Example> examples;
    const std::string readme = source_file("README.md");
    bool in_block = false;
    for (const std::string_view line : lines_of(section(readme, "\n## Usage\n", "\n## "))) {
        if (!line.starts_with("    ")) {
            in_block = false;
            continue;
        }
        if (!in_block) {
            examples.push_back({"README.md", ""});
            in_block = true;
        }
        examples.back().commands += std::string(line.substr(4)) + '\n';
    }
    return examples;
}

// Each .EX block of the manual page's EXAMPLES, its escapes undone.
std::vector<Example> manual_examples()
{
    std::vector<Example> examples;
    const std::string manual = source_file("cfgshow.1.in");
    bool in_block = false;
    for (const std::string_view line : lines_of(section(manual, "\n.SH EXAMPLES\n", "\n.SH "))) {
        if (line == ".EX") {
            examples.push_back({"cfgshow.1.in", ""});
            in_block = true;
        } else if (line == ".EE") {
            in_block = false;
        } else if (in_block) {
            std::string command(line);
            replace_all(command, "\\-", "-");
            replace_all(command, "\\e", "\\");
            examples.back().commands += command + '\n';
        }
    }
    return examples;
}

bool found(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

#endif

TEST(DocumentedExamples, NoneLetsAListingCommandTheTerminal)
{
#ifndef CFGSHOW_POSIX_SHELL
    GTEST_SKIP() << "the examples are commands of a POSIX shell, run on a terminal the test makes";
#else
    for (const char* tool : {"bash", "script", "less", "iconv", "diff", "gzip", "zcat", "timeout"}) {
        if (!found(tool)) {
            GTEST_SKIP() << tool << " is missing, which the test or the documents' examples need";
        }
    }
    if (std::system("iconv -f CP866 </dev/null >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "iconv here cannot convert from CP866, as the documents' examples do";
    }
    std::vector<Example> examples = readme_examples();
    const std::vector<Example> from_manual = manual_examples();
    examples.insert(examples.end(), from_manual.begin(), from_manual.end());
    for (const char* document : {"README.md", "cfgshow.1.in"}) {
        bool has_iconv = false;
        for (const Example& example : examples) {
            has_iconv = has_iconv || (example.where == document && example.commands.find("iconv") != std::string::npos);
        }
        EXPECT_TRUE(has_iconv) << "no example of " << document << " was found that converts a listing with iconv";
    }

    // The files the examples name, each with the title of the attack; and
    // the program by its name, as a user types it.
    const std::filesystem::path dir = scratch_directory("DocumentedExamples.NoneLetsAListingCommandTheTerminal");
    const std::string attack = "\x1b]52;c;aGk=\a\x1b]2;pwned\a";
    for (const char* name : {"kestal.sys", "old.sys", "new.sys"}) {
        fixture::CompiledFile file;
        file.title = attack + name;
        write_file(dir / name, file.build().bytes);
    }
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::create_directories(dir / "tmp");
    {
        std::ofstream program(dir / "bin" / "cfgshow");
        program << "#!/bin/sh\nexec";
        for (const std::string& word : std::vector<std::string>{CFGSHOW_EMULATOR}) {
            program << " '" << word << '\'';
        }
        program << " '" << CFGSHOW_BINARY << "' \"$@\"\n";
    }
    std::filesystem::permissions(dir / "bin" / "cfgshow", std::filesystem::perms::owner_all);
    const std::string in_dir = "cd '" + dir.string() + "' && ";
    ASSERT_EQ(std::system((in_dir + "gzip -c kestal.sys > backup.sys.gz").c_str()), 0);

    for (std::size_t index = 0; index < examples.size(); ++index) {
        const Example& example = examples[index];
        SCOPED_TRACE(example.where + ":\n" + example.commands);
        // A gateway of its own, this machine; its temporary files in the
        // test's folder.
        std::string commands = "ssh() { shift; \"$@\"; }\n" + example.commands;
        replace_all(commands, "/tmp/", (dir / "tmp").string() + '/');
        const std::string script = "example" + std::to_string(index) + ".sh";
        const std::string typescript = "terminal" + std::to_string(index);
        {
            std::ofstream file(dir / script);
            file << commands;
        }
        // A q for each less, which reads it from the terminal once it has
        // shown the first screen (script waits a while for input that no
        // one reads, so there is none more); less as it is set up without
        // LESS.
        std::string keys;
        for (std::size_t at = commands.find("| less"); at != std::string::npos; at = commands.find("| less", at + 1)) {
            keys += 'q';
        }
        const std::string run = in_dir + "printf '" + keys +
                                "' | env -u LESS -u LESSOPEN -u LESSCLOSE LESSHISTFILE=- " +
                                "TERM=xterm LC_ALL=C.UTF-8 PATH=\"$PWD/bin:$PATH\" timeout 600 " +
                                "script -qec 'bash " + script + "' " + typescript + " >/dev/null 2>&1";
        const int status = std::system(run.c_str());
        const std::string shown = read_file(dir / typescript);
        ASSERT_FALSE(shown.empty()) << "no terminal was made, status " << status;
        EXPECT_EQ(shown.find("\x1b]"), std::string::npos) << "a command of the title reached the terminal";
        EXPECT_EQ(shown.find('\a'), std::string::npos) << "a BEL reached the terminal";
        const bool pipeline =
            example.commands.find('|') != std::string::npos || example.commands.find("<(") != std::string::npos;
        if (pipeline) {
            EXPECT_NE(shown.find("52;c;aGk="), std::string::npos) << "the title did not reach the terminal:\n" << shown;
        }
    }
#endif
}

} // namespace
} // namespace cfgshow::test
