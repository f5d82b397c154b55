// The program runner in WebAssembly, which cannot start a process: the tests
// that run the program skip themselves there (Cli::SetUp), so nothing here is
// reached, and a call that came here all the same fails its test.

#include "driver/program_runner.h"

#include <gtest/gtest.h>

namespace cfgshow::test {

namespace {

constexpr const char* no_processes = "WebAssembly cannot start the program as a process";

} // namespace

ProgramRun run_program(const std::vector<std::string>&, const std::filesystem::path&, const RunOptions&)
{
    ADD_FAILURE() << no_processes;
    return {};
}

struct FedPipe::Feeder {
    std::string name;
};

FedPipe::FedPipe(const std::filesystem::path&, std::string) : feeder_(std::make_unique<Feeder>())
{
    ADD_FAILURE() << no_processes;
}

FedPipe::~FedPipe() = default;

const std::string& FedPipe::name() const { return feeder_->name; }

} // namespace cfgshow::test
