// The mesh a template entry names, for the MeshFilters built from it.
#pragma once
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/render/Mesh.h"

namespace engine {

// Mesh::Load of the name the string `entry` holds, kept by the entry's place while `document`
// (the one the entry lives in) lives, so the copies of a template look nothing up again. Without
// a document, or for a placeholder (its file may turn up), it loads each time.
std::shared_ptr<Mesh> LoadMeshForEntry(const nlohmann::json& entry, const std::shared_ptr<const nlohmann::json>& document);

}  // namespace engine
