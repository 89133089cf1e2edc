import sys,re
# For each function whose name matches a pattern: its calls, its inclusive
# instructions and their quotient, summed over every call site of a callgrind
# output file. With the cache simulation's events in the file, also per call:
# the L1 code and data misses, the last-level misses and the weighted sum
# (instructions + 12 per L1 miss + 40 per last-level miss).
# usage: callgrind_calls.py FILE PATTERN...
f=sys.argv[1]; pats=sys.argv[2:]
names={}; calls={}; incl={}; events=['Ir']
pend=None
for line in open(f,errors='replace'):
    if line.startswith('events:'):
        events=line.split()[1:]; continue
    m=re.match(r'^(c?fn)=\((\d+)\)(?: (.*))?',line)
    if m:
        kind,i,n=m.groups()
        if n: names[i]=n.strip()
        if kind=='cfn': pend=i
        continue
    m=re.match(r'^calls=(\d+)',line)
    if m and pend:
        calls[pend]=calls.get(pend,0)+int(m.group(1)); continue
    if pend and re.match(r'^[+-]?\d',line):
        parts=[int(x) for x in line.split()[1:]]
        acc=incl.setdefault(pend,[0]*len(events))
        for k,x in enumerate(parts[:len(events)]): acc[k]+=x
        pend=None
tot=None
for line in open(f,errors='replace'):
    if line.startswith('totals:') or line.startswith('summary:'): tot=int(line.split()[1])
print('total',tot)
for p in pats:
    for i,n in names.items():
        if re.search(p,n) and i in calls:
            c=calls[i]; e=dict(zip(events,incl.get(i,[0]*len(events))))
            out=f'{n[:90]:90s} calls={c} incl={e["Ir"]} per={e["Ir"]/c:.0f}'
            if 'I1mr' in e:
                l1i=e['I1mr']/c; l1d=(e.get('D1mr',0)+e.get('D1mw',0))/c
                ll=(e.get('ILmr',0)+e.get('DLmr',0)+e.get('DLmw',0))/c
                out+=f' I1={l1i:.0f} D1={l1d:.0f} LL={ll:.0f} weighted={e["Ir"]/c+12*(l1i+l1d)+40*ll:.0f}'
            print(out)
