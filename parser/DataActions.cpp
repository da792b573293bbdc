// Actions of the DATA and EEPROM statements: their items become nodes in Pass 2 (a value
// leaf with its size in nMod, repeat, reserve and location nodes, DATA label leaves), which
// the statements hand to the EEPROM data table.
#include "codegen/Builders.h"
#include "driver/CompileContext.h"
#include "parser/ActionSupport.h"
#include "parser/Actions.h"
#include "symbols/DataDeclarations.h"
#include "symbols/Declarations.h"

namespace qlx::parser {

namespace {

bool InPass2() { return g_ctx.nPass != 0; }

// The size a type word gives a DATA item: 2 byte, 4 word; another word is reported.
int ItemSize(const SourceScanner& scanner, uint32_t type, const char* message) {
    // The type constants double as the item sizes, so they are returned as they are. A bad type is
    // reported with the caller's wording and then treated as a byte.
    if (type == TYPE_WORD) return static_cast<int>(TYPE_WORD);
    if (type != TYPE_BYTE) Pass2Error(SiteOf(scanner), "%s", message);
    return static_cast<int>(TYPE_BYTE);
}

TreeNode* Append(TreeNode* items, TreeNode* item) {
    // A null side adds no pair, so a single item stands alone and an empty one leaves no hole.
    // Three items a, b, c become ((a, b), c).
    if (items == nullptr) return item;
    if (item == nullptr) return items;
    return MakePair(ST_LIST, items, item);
}

// The elements of `item` (a string gives several) appended one by one.
TreeNode* AppendAll(TreeNode* items, TreeNode* item) {
    // Going element by element keeps the list flat: a string "AB" after x gives ((x, A), B) and
    // not a list nested inside a list.
    for (TreeNode* element : CollectList(item)) items = Append(items, element);
    return items;
}

}  // namespace

TreeNode* ListItems(const SourceScanner& scanner, TreeNode* items, TreeNode* item) {
    if (!InPass2()) return nullptr;
    // An empty place is reported and then left out, unlike a hole in a BRANCH list. While nothing
    // but empty places has been read, items stays null and the next comma reports again.
    if (items == nullptr || item == nullptr)
        PlainPass2Error(SiteOf(scanner), "Missing constant in list after comma.");
    return AppendAll(items, item);
}

TreeNode* DataItems(const SourceScanner& scanner, TreeNode* items, TreeNode* item) {
    if (!InPass2()) return nullptr;
    if (items == nullptr || item == nullptr)
        PlainPass2Error(SiteOf(scanner), "Missing constant in list after comma.");
    return AppendAll(items, item);
}

TreeNode* DataValue(const SourceScanner& scanner, uint32_t type, TreeNode* value) {
    if (!InPass2() || value == nullptr) return nullptr;
    // The size is written on the value leaf itself, so no extra node is needed, and StoreData
    // receives it with the item.
    value->nMod = ItemSize(scanner, type, "Bad DATA size modifier.");
    return value;
}

TreeNode* DataLabelValue(const SourceScanner& scanner, uint32_t type, Symbol* label) {
    if (!InPass2()) return nullptr;
    TreeNode* leaf = MakeAddressLeaf(label);
    // Set after the leaf is made, so the size written before the label replaces whatever size the
    // leaf had.
    leaf->nMod = ItemSize(scanner, type, "Bad DATA size override.");
    return leaf;
}

TreeNode* DataReserve(const SourceScanner& scanner, uint32_t type, int open, TreeNode* count, int close) {
    if (!InPass2()) return nullptr;
    checkIndexDelimiters(open, close, scanner.line, g_ctx.pszSource);
    // The count is the only child, and nMod holds the size of one reserved location, not of the
    // whole block.
    TreeNode* node = NewNode(ST_DATARESERVE);
    node->pnLeft = count;
    node->nMod = ItemSize(scanner, type, "Bad DATA size modifier.");
    return node;
}

TreeNode* DataRepeat(const SourceScanner& scanner, TreeNode* value, int open, TreeNode* count, int close) {
    if (!InPass2()) return nullptr;
    checkIndexDelimiters(open, close, scanner.line, g_ctx.pszSource);
    TreeNode* node = MakePair(ST_DATAREPEAT, value, count);
    // A repeat has no type word in its syntax, so its size is fixed to a byte here.
    node->nMod = static_cast<int>(TYPE_BYTE);
    return node;
}

TreeNode* DataLocation(TreeNode* location) {
    if (!InPass2()) return nullptr;
    TreeNode* node = NewNode(ST_LOCATION);
    node->pnLeft = location;
    return node;
}

TreeNode* DataString(TreeNode* characters) {
    // Marks the leaves in place and returns the same list; ListItems or DataItems takes it apart
    // later.
    for (TreeNode* leaf : CollectList(characters)) leaf->nMod = static_cast<int>(TYPE_BYTE);
    return characters;
}

TreeNode* EepromList(const SourceScanner& scanner, TreeNode* location, TreeNode* items) {
    // There is no pass test here, so EepromListStatement is called in both passes. The items go to
    // it and not into the program tree, which gets only the empty statement.
    EepromListStatement(SiteOf(scanner), location, items);
    return Declared();
}

TreeNode* DataStatement(const SourceScanner& scanner, TreeNode* items) {
    // The null symbol stands for data without a label.
    StoreData(SiteOf(scanner), nullptr, items);
    return Declared();
}

TreeNode* LabelledData(const SourceScanner& scanner, TreeNode* label, TreeNode* items) {
    if (label == nullptr) return Declared();
    // A label that already exists means different things in the two passes. In Pass 1 its name was
    // declared earlier in the source, so this is a second definition. In Pass 2 every label is
    // known from Pass 1, so this is the normal case and the data is stored.
    if (!InPass2())
        Pass1Error(SiteOf(scanner), "Redefinition of DATA %s", label->pSym->pszName.c_str());
    else
        StoreData(SiteOf(scanner), label->pSym, items);
    return Declared();
}

TreeNode* NewDataLabel(const SourceScanner& scanner, Symbol* name) {
    // Turning the name into a DATA label in Pass 1 is what leads the same statement to
    // LabelledData in Pass 2. A name that still arrives here in Pass 2 did not become a label, and
    // is reported.
    if (!InPass2())
        name->nKind = DATALABEL;
    else
        Pass2Error(SiteOf(scanner), "ID %s is not a LABEL.", name->pszName.c_str());
    return Declared();
}

}  // namespace qlx::parser
