// A plain holder class kept with the gameplay core; it has no fields and no behaviour.
#pragma once

class StructManager {};
