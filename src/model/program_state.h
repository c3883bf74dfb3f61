#pragma once
// Program-wide state of the job model, in one place so tests can reset it.
namespace lx {
void ResetProgramState();
}
