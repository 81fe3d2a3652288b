// The note of an empty song list.
#include "menu/empty_list_note.h"

#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"

void EmptyListNote::on_update() {
    if (!rows || !note) return;
    bool any = false;
    for (auto& child : rows->children()) any = any || (child->active_self() && !child->is_destroy_pending());
    // Equal flags mean the note is wrong: shown beside rows, or hidden without them. Otherwise
    // nothing is set, so it is not switched every frame.
    if (note->active_self() == any) note->set_active(!any);
}

void EmptyListNote::remap(const engine::RefMap& map) {
    map.remap(rows);
    map.remap(note);
}
