#!/usr/bin/env python3
"""Checks that every name of names.txt is declared in its module's header.

Usage: check_names.py SOURCE_ROOT [LIST]

Each line of the list is "module name [spelling|absent]  # comment". The name must be declared
at namespace scope in SOURCE_ROOT/module.h: a function, struct, class, union or enum, an
enumerator, a variable or constant, a type alias or a macro. A spelling, when given, is what the
header declares instead: one or more names separated by commas, a member as Record::member.
A line marked "absent" stands for a name left out on purpose and is accepted either way.
Exits 1 naming every name that is not declared.
"""
import os
import re
import sys

IDENT = re.compile(r"[A-Za-z_]\w*")
TYPE_HEAD = re.compile(r"^(?:typedef\s+)?(struct|class|union|enum(?:\s+class|\s+struct)?)\s+"
                       r"(?:alignas\s*\([^)]*\)\s*)?([A-Za-z_]\w*)")
# Words that end a declaration's type but are never its name.
NOT_NAMES = {"const", "constexpr", "inline", "static", "extern", "volatile", "unsigned",
             "signed", "int", "char", "short", "long", "void", "bool", "float", "double",
             "auto", "noexcept", "override", "final", "operator", "return"}


def strip_source(text):
    """Removes comments, string and character literals and preprocessor lines but #define."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            end = text.find("\n", i)
            end = n if end < 0 else end
            while end > 0 and text[end - 1] == "\\" and end < n:
                nxt = text.find("\n", end + 1)
                end = n if nxt < 0 else nxt
            m = re.match(r"#\s*define\s+([A-Za-z_]\w*)", text[i:end])
            if m:
                out.append("\x00define " + m.group(1) + ";")
            i = end
            continue
        if c == "/" and text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        if c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        out.append(c)
        i += 1
    return "".join(out)


def skip_block(text, i):
    """i is at "{"; answers the index after its matching "}"."""
    depth = 0
    while i < len(text):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def top_level_split(text, sep):
    parts, depth, cur = [], 0, []
    for c in text:
        if c in "([{<":
            depth += 1
        elif c in ")]}>":
            depth -= 1
        if c == sep and depth == 0:
            parts.append("".join(cur))
            cur = []
        else:
            cur.append(c)
    parts.append("".join(cur))
    return parts


def last_ident(text):
    names = [w for w in IDENT.findall(text) if w not in NOT_NAMES]
    return names[-1] if names else None


def enumerators(body):
    names = set()
    for item in top_level_split(body, ","):
        m = IDENT.match(item.strip())
        if m:
            names.add(m.group(0))
    return names


def statement_names(stmt):
    """The names one namespace-scope statement (without its body) declares."""
    stmt = stmt.strip()
    stmt = re.sub(r"^template\s*<[^;{]*?>\s*", "", stmt)
    stmt = re.sub(r"\[\[[^\]]*\]\]", " ", stmt)
    if not stmt:
        return set()
    if stmt.startswith("\x00define "):
        return {stmt.split()[1]}
    if re.match(r"(using\s+namespace|static_assert|friend)\b", stmt):
        return set()
    m = re.match(r"using\s+([A-Za-z_]\w*)\s*=", stmt)
    if m:
        return {m.group(1)}
    m = re.match(r"using\s+[\w:]*::([A-Za-z_]\w*)$", stmt)
    if m:
        return {m.group(1)}
    if TYPE_HEAD.match(stmt) and "{" not in stmt and "(" not in stmt and \
            not stmt.startswith("typedef"):
        return set()  # a forward declaration names a type defined elsewhere
    typedef = stmt.startswith("typedef")
    names = set()
    paren = stmt.find("(")
    before = stmt[:paren] if paren >= 0 else stmt
    if paren >= 0 and "=" not in before:
        pointer = re.match(r"\(\s*\*\s*([A-Za-z_]\w*)\s*\)", stmt[paren:])
        if pointer:
            return {pointer.group(1)}
        name = last_ident(before)
        return {name} if name else set()
    for i, decl in enumerate(top_level_split(stmt, ",")):
        decl = decl.split("=", 1)[0]
        decl = re.sub(r"\[[^\]]*\]", " ", decl)
        decl = re.sub(r"\{.*", " ", decl, flags=re.S)
        name = last_ident(decl)
        if name and (i > 0 or len(IDENT.findall(decl)) > 1 or typedef):
            names.add(name)
    return names


def declared_names(text, stripped=False):
    """Every name declared at namespace scope of a header's text; members as Record::member."""
    if not stripped:
        text = strip_source(text)
    names = set()
    i, n = 0, len(text)
    stmt = []
    parens = 0  # a brace inside parentheses is an argument's initialiser, not a body
    while i < n:
        c = text[i]
        if c in "()":
            parens += 1 if c == "(" else -1
        elif c == "{" and parens > 0:
            end = skip_block(text, i)
            stmt.append(text[i:end])
            i = end
            continue
        if c == "{":
            head = "".join(stmt).strip()
            if re.match(r"(inline\s+)?namespace\b[\w:\s]*$|extern\s*\"\"$", head):
                stmt = []
                i += 1
                continue
            end = skip_block(text, i)
            body = text[i + 1:end - 1]
            bare = re.sub(r"^template\s*<[^;{]*?>\s*", "", head)
            m = TYPE_HEAD.match(bare)
            if "=" in head.split("(", 1)[0] and not m:
                stmt.append(text[i:end])  # an initialiser: the statement ends at ";"
                i = end
                continue
            if m and "(" not in bare:
                names.add(m.group(2))
                if m.group(1).startswith("enum"):
                    names |= enumerators(body)
                else:
                    names |= {m.group(2) + "::" + member for member in declared_names(body, True)}
                stmt = ["__type "]  # declarators after the body
                i = end
                continue
            if "(" in head:
                names |= statement_names(head)  # a function defined in the header
                stmt = []
                i = end
                continue
            stmt.append(" {}")
            i = end
            continue
        if c == "}":
            stmt = []  # the end of a namespace
            parens = 0
            i += 1
            continue
        if c == ";":
            names |= statement_names("".join(stmt))
            stmt = []
            parens = 0
            i += 1
            continue
        stmt.append(c)
        i += 1
    names.discard("__type")
    return names


def read_list(path):
    """(line number, module, name, spellings to find, absent) for each line of the list."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            if len(fields) not in (2, 3):
                sys.exit(f"{path}:{number}: expected 'module name [spelling|absent]'")
            module, name = fields[0], fields[1]
            extra = fields[2] if len(fields) == 3 else name
            absent = extra == "absent"
            entries.append((number, module, name, [] if absent else extra.split(","), absent))
    return entries


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    root = sys.argv[1]
    list_path = sys.argv[2] if len(sys.argv) == 3 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "names.txt")
    headers = {}
    missing = []
    for number, module, name, spellings, absent in read_list(list_path):
        if module not in headers:
            try:
                with open(os.path.join(root, module + ".h"), encoding="utf-8") as f:
                    headers[module] = declared_names(f.read())
            except OSError:
                headers[module] = None
        if absent:
            continue
        if headers[module] is None:
            missing.append(f"{module}.h (no such header): {name}")
            continue
        lost = [s for s in spellings if s not in headers[module]]
        if lost:
            shown = name if lost == [name] else f"{name} ({', '.join(lost)})"
            missing.append(f"{module}.h: {shown}")
    for line in missing:
        print("not declared in " + line)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
