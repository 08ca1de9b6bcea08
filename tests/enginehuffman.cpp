#include "tests/enginehuffman.h"

namespace krellix {

namespace {

// msg_hData of the engines' msg.c: how often the engine counted each byte value, in order,
// before it froze its message code.
constexpr std::array<int, 256> EngineByteCounts = {
    250315, 41193, 6292,  7106,  3730,  3750,  6110, 23283, 33317, 6950, // 0
    7838,   9714,  9257,  17259, 3949,  1778,  8288, 1604,  1590,  1663, // 10
    1100,   1213,  1238,  1134,  1749,  1059,  1246, 1149,  1273,  4486, // 20
    2805,   3472,  21819, 1159,  1670,  1066,  1043, 1012,  1053,  1070, // 30
    1726,   888,   1180,  850,   960,   780,   1752, 3296,  10630, 4514, // 40
    5881,   2685,  4650,  3837,  2093,  1867,  2584, 1949,  1972,  940,  // 50
    1134,   1788,  1670,  1206,  5719,  6128,  7222, 6654,  3710,  3795, // 60
    1492,   1524,  2215,  1140,  1355,  971,   2180, 1248,  1328,  1195, // 70
    1770,   1078,  1264,  1266,  1168,  965,   1155, 1186,  1347,  1228, // 80
    1529,   1600,  2617,  2048,  2546,  3275,  2410, 3585,  2504,  2800, // 90
    2675,   6146,  3663,  2840,  14253, 3164,  2221, 1687,  3208,  2739, // 100
    3512,   4796,  4091,  3515,  5288,  4016,  7937, 6031,  5360,  3924, // 110
    4892,   3743,  4566,  4807,  5852,  6400,  6225, 8291,  23243, 7838, // 120
    7073,   8935,  5437,  4483,  3641,  5256,  5312, 5328,  5370,  3492, // 130
    2458,   1694,  1821,  2121,  1916,  1149,  1516, 1367,  1236,  1029, // 140
    1258,   1104,  1245,  1006,  1149,  1025,  1241, 952,   1287,  997,  // 150
    1713,   1009,  1187,  879,   1099,  929,   1078, 951,   1656,  930,  // 160
    1153,   1030,  1262,  1062,  1214,  1060,  1621, 930,   1106,  912,  // 170
    1034,   892,   1158,  990,   1175,  850,   1121, 903,   1087,  920,  // 180
    1144,   1056,  3462,  2240,  4397,  12136, 7758, 1345,  1307,  3278, // 190
    1950,   886,   1023,  1112,  1077,  1042,  1061, 1071,  1484,  1001, // 200
    1096,   915,   1052,  995,   1070,  876,   1111, 851,   1059,  805,  // 210
    1112,   923,   1103,  817,   1899,  1872,  976,  841,   1127,  956,  // 220
    1159,   950,   7791,  954,   1289,  933,   1127, 3207,  1020,  927,  // 230
    1355,   768,   1040,  745,   952,   805,   1073, 740,   1013,  805,  // 240
    1008,   796,   996,   1057,  11457, 13504,                           // 250
};

} // namespace

// The adaptive coder's update, as the engine applies it for each byte counted. The nodes are
// ranked in one list, weights never falling from the marker (lowest) to the root. Counting a
// byte adds one to each node on its path, leaf first; before a node grows, it trades places
// (with its subtree) with the highest-ranked node of its weight, unless that is its parent.
EngineHuffman::EngineHuffman()
{
    std::vector<int> ranked;     // node numbers, lowest rank first
    std::vector<int> rankOf;     // each node's place in `ranked`
    std::array<int, 256> leaf{}; // each byte's node; 0 (the marker's) until first counted
    nodes_.push_back({.symbol = Marker});
    ranked.push_back(0);
    rankOf.push_back(0);

    const auto exchangeRanks = [&](int a, int b) {
        std::swap(ranked[rankOf[a]], ranked[rankOf[b]]);
        std::swap(rankOf[a], rankOf[b]);
    };
    const auto slotOf = [&](int node) -> int& {
        Node& parent = nodes_[nodes_[node].parent];
        return parent.child[parent.child[0] == node ? 0 : 1];
    };
    // The engine's exchange of two siblings leaves the higher-ranked one on the bit 0 side,
    // whichever side each was on.
    const auto exchangeInTree = [&](int higher, int node) {
        const int higherParent = nodes_[higher].parent;
        const int nodeParent = nodes_[node].parent;
        if (higherParent == nodeParent) {
            nodes_[higherParent].child[0] = higher;
            nodes_[higherParent].child[1] = node;
            return;
        }
        int& higherSlot = higherParent < 0 ? root_ : slotOf(higher);
        int& nodeSlot = nodeParent < 0 ? root_ : slotOf(node);
        higherSlot = node;
        nodeSlot = higher;
        nodes_[higher].parent = nodeParent;
        nodes_[node].parent = higherParent;
    };
    const auto increment = [&](auto& self, int node) -> void {
        if (node < 0)
            return;
        int top = rankOf[node];
        while (top + 1 < int(ranked.size()) &&
               nodes_[ranked[top + 1]].weight == nodes_[node].weight)
            ++top;
        const int leader = ranked[top];
        if (leader != node) {
            if (leader != nodes_[node].parent)
                exchangeInTree(leader, node);
            exchangeRanks(leader, node);
        }
        ++nodes_[node].weight;
        const int parent = nodes_[node].parent;
        if (parent < 0)
            return;
        self(self, parent);
        // A parent ranks above its children.
        if (rankOf[parent] + 1 == rankOf[node])
            exchangeRanks(node, parent);
    };

    for (int byte = 0; byte < 256; ++byte) {
        for (int n = 0; n < EngineByteCounts[byte]; ++n) {
            if (leaf[byte] != 0) {
                increment(increment, leaf[byte]);
                continue;
            }
            // A byte counted for the first time: a branch takes the marker's place, holding
            // the marker (bit 0) and the new leaf (bit 1); both weigh one and rank just above
            // the marker, the leaf below the branch.
            const int newLeaf = int(nodes_.size());
            const int branch = newLeaf + 1;
            const int parent = nodes_[0].parent;
            nodes_.push_back({.parent = branch, .symbol = byte, .weight = 1});
            nodes_.push_back({.parent = parent, .child = {0, newLeaf}, .weight = 1});
            (parent < 0 ? root_ : slotOf(0)) = branch;
            nodes_[0].parent = branch;
            ranked.insert(ranked.begin() + 1, {newLeaf, branch});
            rankOf.resize(nodes_.size());
            for (int rank = 0; rank < int(ranked.size()); ++rank)
                rankOf[ranked[rank]] = rank;
            leaf[byte] = newLeaf;
            increment(increment, parent);
        }
    }

    const auto collect = [&](auto& self, int node, Code path) -> void {
        if (nodes_[node].symbol >= 0) {
            codes_[nodes_[node].symbol] = path;
            return;
        }
        for (int side = 0; side < 2; ++side)
            self(self, nodes_[node].child[side],
                 {path.bits | quint32(side) << path.length, path.length + 1});
    };
    collect(collect, root_, {});
}

const EngineHuffman& EngineHuffman::instance()
{
    static const EngineHuffman code;
    return code;
}

int EngineHuffman::decode(const QByteArray& bytes, qint64& bit) const
{
    int node = root_;
    while (nodes_[node].symbol < 0) {
        if (bit >= qint64(bytes.size()) * 8)
            return -1;
        node = nodes_[node].child[uchar(bytes[bit / 8]) >> (bit % 8) & 1];
        ++bit;
    }
    return nodes_[node].symbol;
}

} // namespace krellix
