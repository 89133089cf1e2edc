import sys,re
# For each function whose name matches a pattern: its calls, its inclusive
# instructions and their quotient, summed over every call site of a callgrind
# output file.
# usage: callgrind_calls.py FILE PATTERN...
f=sys.argv[1]; pats=sys.argv[2:]
names={}; calls={}; incl={}
cur=None; pend=None
for line in open(f,errors='replace'):
    m=re.match(r'^(c?fn)=\((\d+)\)(?: (.*))?',line)
    if m:
        kind,i,n=m.groups()
        if n: names[i]=n.strip()
        if kind=='cfn': pend=i
        continue
    m=re.match(r'^calls=(\d+)',line)
    if m and pend:
        calls[pend]=calls.get(pend,0)+int(m.group(1)); state='cost'; continue
    if pend and re.match(r'^[+-]?\d',line):
        parts=line.split()
        if len(parts)>=2: incl[pend]=incl.get(pend,0)+int(parts[1])
        pend=None
tot=None
for line in open(f,errors='replace'):
    if line.startswith('totals:') or line.startswith('summary:'): tot=int(line.split()[1])
print('total',tot)
for p in pats:
    for i,n in names.items():
        if re.search(p,n) and i in calls:
            c=calls[i]; print(f'{n[:90]:90s} calls={c} incl={incl.get(i,0)} per={incl.get(i,0)/c:.0f}')
