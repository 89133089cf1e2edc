# The medians of an ardour_wall.sh output, as a table, with the load average;
# then each entry's ratio to the cheaper peer within each repetition (the
# entries of a repetition run back to back, so the machine's slower and
# faster stretches move them together), as the median and the range.
# The entries are the ones the files have, in the order they ran; the peers
# are amsynth and ZynAddSubFX, every other entry is one of ours.
# With several files (runs of the same entries at different times), the
# medians and ratios are over all their repetitions together, each file's
# repetitions its own; each file's own medians and ratios then follow.
# usage: wall_table.py FILE...
import sys,statistics as st,collections
if len(sys.argv)<2:
    sys.exit('usage: wall_table.py FILE...')

def read(files):
    # Per (period, notes, file, repetition): each entry's µs; the load of
    # every run.
    byRep=collections.defaultdict(dict); loads=[]; labels=[]
    for f,path in enumerate(files):
        for line in open(path):
            p=line.split()
            if len(p)<6: continue
            if p[3] not in labels: labels.append(p[3])
            if p[4]=='FAIL': continue
            byRep[(int(p[1]),int(p[2]),f,int(p[0]))][p[3]]=float(p[4]); loads.append(float(p[5].split('=')[1]))
    return byRep,loads,labels

def table(files):
    byRep,loads,labels=read(files)
    peers=[l for l in ('amsynth','ZynAddSubFX') if l in labels]
    ours=[l for l in labels if l not in peers]
    if not byRep or not peers:
        sys.exit('wall_table.py: no runs, or no peer among them, in '+' '.join(files))
    print(' '.join(files)+':')
    print()
    periods=sorted({b for (b,_,_,_) in byRep})
    notes=sorted({n for (_,n,_,_) in byRep})
    def runs(buf,v,l): return [e[l] for (b,n,_,_),e in byRep.items() if b==buf and n==v and l in e]
    def name(v): return 'idle' if v==0 else f'{v} notes'
    print('| period / notes | '+' | '.join(labels)+' | '+' | '.join(f'{l} / cheaper peer' for l in ours)+' |')
    print('|'+'---|'*(1+len(labels)+len(ours)))
    for buf in periods:
        for v in notes:
            got={l:runs(buf,v,l) for l in labels}
            med={l:st.median(r) if r else float('nan') for l,r in got.items()}
            peer=min(med[q] for q in peers)
            print(f'| {buf} / {name(v)} | '+' | '.join(f'{med[l]:.1f} ({len(got[l])})' for l in labels)+' | '+' | '.join(f'{med[l]/peer:.2f}' for l in ours)+' |')
    print('load average (1 min) over the runs: min %.2f median %.2f max %.2f'%(min(loads),st.median(loads),max(loads)))
    print()
    print('per repetition, ÷ the cheaper peer of the same repetition: median (min–max, repetitions)')
    print('| period / notes | '+' | '.join(ours)+' |')
    print('|'+'---|'*(len(ours)+1))
    for buf in periods:
        for v in notes:
            cells=[]
            for l in ours:
                ratios=[]
                for (b,n,_,_),entries in byRep.items():
                    known=[entries[q] for q in peers if q in entries]
                    if b==buf and n==v and l in entries and known:
                        ratios.append(entries[l]/min(known))
                cells.append(f'{st.median(ratios):.2f} ({min(ratios):.2f}–{max(ratios):.2f}, {len(ratios)})' if ratios else '–')
            print(f'| {buf} / {name(v)} | '+' | '.join(cells)+' |')

files=sys.argv[1:]
table(files)
if len(files)>1:
    for f in files:
        print()
        table([f])
