// Marker component on the star template: the track's stars carry it, and it does nothing of its own.
#pragma once

#include "engine/core/component.h"

class Star_GPlay : public engine::ComponentOf<Star_GPlay> {};
