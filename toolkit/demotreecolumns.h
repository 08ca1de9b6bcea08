#pragma once

namespace krellix {

// The tree's columns: the names, then what the recordings tell about themselves.
enum DemoTreeColumn : int
{
    NameColumn,
    MapColumn,
    LengthColumn,
    PlayersColumn,
    RecordedAtColumn,
    DemoTreeColumnCount
};

} // namespace krellix
