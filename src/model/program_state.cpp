#include "model/program_state.h"
namespace lx {
void ResetProgramState() {}
}
