#include "core/huffman.h"

namespace krellix {

namespace {

// How often each byte value was counted when the engine's code was made; the engine grows its
// code from these counts, byte value by byte value, one count at a time.
constexpr std::array<int, 256> ByteCounts = {
    250315, 41193, 6292,  7106,  3730,  3750, 6110,  23283, 33317, 6950, 7838, 9714, 9257, 17259,
    3949,   1778,  8288,  1604,  1590,  1663, 1100,  1213,  1238,  1134, 1749, 1059, 1246, 1149,
    1273,   4486,  2805,  3472,  21819, 1159, 1670,  1066,  1043,  1012, 1053, 1070, 1726, 888,
    1180,   850,   960,   780,   1752,  3296, 10630, 4514,  5881,  2685, 4650, 3837, 2093, 1867,
    2584,   1949,  1972,  940,   1134,  1788, 1670,  1206,  5719,  6128, 7222, 6654, 3710, 3795,
    1492,   1524,  2215,  1140,  1355,  971,  2180,  1248,  1328,  1195, 1770, 1078, 1264, 1266,
    1168,   965,   1155,  1186,  1347,  1228, 1529,  1600,  2617,  2048, 2546, 3275, 2410, 3585,
    2504,   2800,  2675,  6146,  3663,  2840, 14253, 3164,  2221,  1687, 3208, 2739, 3512, 4796,
    4091,   3515,  5288,  4016,  7937,  6031, 5360,  3924,  4892,  3743, 4566, 4807, 5852, 6400,
    6225,   8291,  23243, 7838,  7073,  8935, 5437,  4483,  3641,  5256, 5312, 5328, 5370, 3492,
    2458,   1694,  1821,  2121,  1916,  1149, 1516,  1367,  1236,  1029, 1258, 1104, 1245, 1006,
    1149,   1025,  1241,  952,   1287,  997,  1713,  1009,  1187,  879,  1099, 929,  1078, 951,
    1656,   930,   1153,  1030,  1262,  1062, 1214,  1060,  1621,  930,  1106, 912,  1034, 892,
    1158,   990,   1175,  850,   1121,  903,  1087,  920,   1144,  1056, 3462, 2240, 4397, 12136,
    7758,   1345,  1307,  3278,  1950,  886,  1023,  1112,  1077,  1042, 1061, 1071, 1484, 1001,
    1096,   915,   1052,  995,   1070,  876,  1111,  851,   1059,  805,  1112, 923,  1103, 817,
    1899,   1872,  976,   841,   1127,  956,  1159,  950,   7791,  954,  1289, 933,  1127, 3207,
    1020,   927,   1355,  768,   1040,  745,  952,   805,   1073,  740,  1013, 805,  1008, 796,
    996,    1057,  11457, 13504,
};

constexpr int Marker = 256; // the leaf of the bytes not counted yet
constexpr int NoNode = -1;
constexpr int MaxNodes = 2 * 256 + 1;

// The engine's adaptive code while it grows. Nodes are ranked in a list from the marker (lowest)
// upwards, weights never falling along it; nodes of equal weight form a group whose leader is
// its highest-ranked member. Counting a byte moves each node on its path to the leaf's place
// at the top of its group before the node's weight grows, which keeps the tree a code of
// least length for the counts so far. Plain arrays: growing takes over a million counts, and
// must stay quick in unoptimised builds too.
class GrowingCode
{
public:
    struct Node
    {
        int parent = NoNode;
        int child[2] = {NoNode, NoNode}; // left, right
        int lower = NoNode;              // neighbours in rank
        int higher = NoNode;
        int weight = 0;
        int symbol = -1; // -1 for a branch
        int group = -1;
    };

    GrowingCode()
    {
        nodes_[MarkerNode].symbol = Marker;
        for (int& leaf : leafOf_)
            leaf = NoNode;
    }

    void count(uchar byte)
    {
        if (leafOf_[byte] == NoNode)
            addLeaf(byte);
        else
            grow(leafOf_[byte]);
    }

    const Node& node(int index) const { return nodes_[index]; }
    int root() const { return root_; }

private:
    // A new byte: the marker's place goes to a branch holding the marker (left) and the new
    // leaf (right); both rank just above the marker, the leaf below the branch.
    void addLeaf(uchar byte)
    {
        const int leaf = nodeCount_++;
        const int branch = nodeCount_++;
        nodes_[leaf].weight = nodes_[branch].weight = 1;
        nodes_[leaf].symbol = byte;
        const int above = nodes_[MarkerNode].higher;
        const bool joinsAbove = above != NoNode && nodes_[above].weight == 1;
        const int group = joinsAbove ? nodes_[above].group : newGroup(branch);
        link(MarkerNode, leaf, branch, above);
        nodes_[leaf].group = nodes_[branch].group = group;

        const int parent = nodes_[MarkerNode].parent;
        replaceChild(parent, MarkerNode, branch);
        nodes_[branch].parent = parent;
        nodes_[branch].child[0] = MarkerNode;
        nodes_[branch].child[1] = leaf;
        nodes_[MarkerNode].parent = nodes_[leaf].parent = branch;
        leafOf_[byte] = leaf;
        grow(parent);
    }

    void grow(int node)
    {
        if (node == NoNode)
            return;
        Node& n = nodes_[node];
        if (n.higher != NoNode && nodes_[n.higher].weight == n.weight) {
            const int leader = leaders_[n.group];
            if (leader != n.parent)
                exchangeInTree(leader, node);
            exchangeRanks(leader, node);
        }
        if (n.lower != NoNode && nodes_[n.lower].weight == n.weight)
            leaders_[n.group] = n.lower;
        else
            freeGroups_[freeGroupCount_++] = n.group;
        ++n.weight;
        if (n.higher != NoNode && nodes_[n.higher].weight == n.weight)
            n.group = nodes_[n.higher].group;
        else
            n.group = newGroup(node);
        if (n.parent == NoNode)
            return;
        const int parent = n.parent;
        grow(parent);
        // A parent always ranks above its children.
        if (n.lower == parent) {
            exchangeRanks(node, parent);
            if (leaders_[n.group] == node)
                leaders_[n.group] = parent;
        }
    }

    // `leader` and `node` trade places in the tree. Siblings end up with the leader on the
    // left whichever side each was on, as the engine's exchange leaves them.
    void exchangeInTree(int leader, int node)
    {
        const int leaderParent = nodes_[leader].parent;
        const int nodeParent = nodes_[node].parent;
        if (leaderParent == nodeParent) {
            nodes_[leaderParent].child[0] = leader;
            nodes_[leaderParent].child[1] = node;
            return;
        }
        replaceChild(leaderParent, leader, node);
        replaceChild(nodeParent, node, leader);
        nodes_[leader].parent = nodeParent;
        nodes_[node].parent = leaderParent;
    }

    void replaceChild(int parent, int old, int replacement)
    {
        if (parent == NoNode)
            root_ = replacement;
        else
            nodes_[parent].child[nodes_[parent].child[0] == old ? 0 : 1] = replacement;
    }

    void exchangeRanks(int a, int b)
    {
        if (a == b)
            return;
        if (nodes_[b].higher == a) {
            const int lower = b;
            b = a;
            a = lower;
        }
        if (nodes_[a].higher == b) {
            link(nodes_[a].lower, b, a, nodes_[b].higher);
            return;
        }
        const int aLower = nodes_[a].lower;
        const int aHigher = nodes_[a].higher;
        relink(a, nodes_[b].lower, nodes_[b].higher);
        relink(b, aLower, aHigher);
    }

    // Puts `node` between `below` and `above`, neither of them next to the node's old place.
    void relink(int node, int below, int above)
    {
        nodes_[node].lower = below;
        nodes_[node].higher = above;
        if (below != NoNode)
            nodes_[below].higher = node;
        if (above != NoNode)
            nodes_[above].lower = node;
    }

    // Ranks `below`, `first`, `second`, `above` one after the other; either end may be none.
    void link(int below, int first, int second, int above)
    {
        relink(first, below, second);
        relink(second, first, above);
    }

    int newGroup(int leader)
    {
        const int group = freeGroupCount_ > 0 ? freeGroups_[--freeGroupCount_] : groupCount_++;
        leaders_[group] = leader;
        return group;
    }

    static constexpr int MarkerNode = 0;
    Node nodes_[MaxNodes];
    int nodeCount_ = 1;
    int leafOf_[256];
    int leaders_[MaxNodes];
    int groupCount_ = 0;
    int freeGroups_[MaxNodes];
    int freeGroupCount_ = 0;
    int root_ = MarkerNode;
};

} // namespace

const MessageCode& MessageCode::instance()
{
    static const MessageCode code;
    return code;
}

MessageCode::MessageCode()
{
    GrowingCode growing;
    for (int byte = 0; byte < 256; ++byte) {
        for (int n = 0; n < ByteCounts[byte]; ++n)
            growing.count(uchar(byte));
    }

    // Number the branches from the root down and note each leaf's path as its code.
    struct Visit
    {
        int node;
        int branch;
        Code path;
    };
    std::vector<Visit> pending{{growing.root(), 0, {}}};
    branches_.resize(1);
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        for (int side = 0; side < 2; ++side) {
            const int child = growing.node(visit.node).child[side];
            const Code path{visit.path.bits | quint32(side) << visit.path.length,
                            visit.path.length + 1};
            Q_ASSERT(path.length <= LongestCode);
            const int symbol = growing.node(child).symbol;
            if (symbol >= 0) {
                branches_[visit.branch].child[side] = qint16(~symbol);
                if (symbol != Marker)
                    codes_[symbol] = path;
                continue;
            }
            const int branch = int(branches_.size());
            branches_.emplace_back();
            branches_[visit.branch].child[side] = qint16(branch);
            pending.push_back({child, branch, path});
        }
    }

    for (int bits = 0; bits < int(table_.size()); ++bits) {
        int branch = 0;
        for (int depth = 0; depth < TableBits; ++depth) {
            const qint16 child = branches_[branch].child[(bits >> depth) & 1];
            if (child < 0) {
                const int symbol = ~child;
                table_[bits] = {qint16(symbol == Marker ? -1 : symbol), quint8(depth + 1), true};
                break;
            }
            branch = child;
            if (depth + 1 == TableBits)
                table_[bits] = {qint16(branch), quint8(TableBits), false};
        }
    }
}

int MessageCode::decodeLonger(quint64 next, int branch, int& length) const
{
    for (;;) {
        const qint16 child = branches_[branch].child[(next >> length) & 1];
        ++length;
        if (child < 0)
            return ~child == Marker ? -1 : ~child;
        branch = child;
    }
}

} // namespace krellix
