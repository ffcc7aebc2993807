"""Reading universal files as the writer's datasets are laid out: datasets
between delimiter lines "    -1", the number on the first line."""


def datasets(path):
    """[(number, [lines])] in file order, lines without the number line."""
    with open(path) as f:
        lines = f.read().split("\n")
    out, i = [], 0
    while i < len(lines) and lines[i] == "    -1":
        number = int(lines[i + 1])
        j = i + 2
        while lines[j] != "    -1":
            j += 1
        out.append((number, lines[i + 2:j]))
        i = j + 1
    rest = [l for l in lines[i:] if l]
    if rest:
        raise ValueError("%s: text after the last dataset: %r" % (path, rest[:3]))
    return out


def ints(line, width=10):
    return [int(line[k:k + width]) for k in range(0, len(line), width)]


def groups_2467(lines):
    """[(number, name, [(type code, entity)])] of a dataset 2467."""
    groups, i = [], 0
    while i < len(lines):
        rec1 = ints(lines[i])
        if len(rec1) != 8 or rec1[1:7] != [0] * 6:
            raise ValueError("bad group record 1: %r" % lines[i])
        count, name = rec1[7], lines[i + 1]
        i += 2
        entities = []
        while len(entities) < count:
            v = ints(lines[i])
            if len(v) not in (4, 8) or (len(v) == 4 and len(entities) + 1 != count):
                raise ValueError("bad entity line %r" % lines[i])
            for k in range(0, len(v), 4):
                if v[k + 2:k + 4] != [0, 0]:
                    raise ValueError("bad entity %r" % lines[i])
                entities.append((v[k], v[k + 1]))
            i += 1
        groups.append((rec1[0], name, entities))
    return groups


def elements_2412(lines):
    """{element number: (descriptor, [node labels])}."""
    elems, i = {}, 0
    while i < len(lines):
        num, desc, _, _, _, n = ints(lines[i])
        i += 1
        if desc in (21, 24):
            i += 1  # beam line
        labels = []
        while len(labels) < n:
            labels += ints(lines[i])
            i += 1
        elems[num] = (desc, labels)
    return elems


def results(path):
    """Datasets 55 and 56: dicts with label, record 6 and 7 fields, step
    value and the values per entity number."""
    out = []
    for number, lines in datasets(path):
        if number not in (55, 56):
            continue
        rec6, rec7 = ints(lines[5]), ints(lines[6])
        per = rec6[5]
        values, i = {}, 8
        while i < len(lines):
            head = ints(lines[i])
            if number == 56 and head[1] != per:
                raise ValueError("entity line %r does not declare %d values" % (lines[i], per))
            v = [float(x) for x in lines[i + 1].split()]
            if len(v) != per:
                raise ValueError("values line %r does not carry %d values" % (lines[i + 1], per))
            values[head[0]] = v
            i += 2
        out.append({"dataset": number, "label": lines[0], "rec6": rec6, "rec7": rec7,
                    "value": float(lines[7]), "values": values, "lines": lines})
    return out
