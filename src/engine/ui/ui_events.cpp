// Placeholder until the UI widgets land.
#include "engine/ui/ui_events.h"

namespace engine {
void UiEvents::process() { (void)m_world; }
}  // namespace engine
