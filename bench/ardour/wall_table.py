# The medians of an ardour_wall.sh output, as a table, with the load average;
# then each entry's ratio to the cheaper peer within each repetition (the
# entries of a repetition run back to back, so the machine's slower and
# faster stretches move them together), as the median and the range.
# usage: wall_table.py FILE
import sys,statistics as st,collections
rows=collections.defaultdict(list); loads=[]
byRep=collections.defaultdict(dict)
for line in open(sys.argv[1]):
    p=line.split()
    if len(p)<6 or p[4]=='FAIL': continue
    rows[(int(p[1]),int(p[2]),p[3])].append(float(p[4])); loads.append(float(p[5].split('=')[1]))
    byRep[(int(p[1]),int(p[2]),int(p[0]))][p[3]]=float(p[4])
peers=('amsynth','ZynAddSubFX')
ours=['base_VST2','new_VST2','base_VST3','new_VST3']
labels=ours+list(peers)
print('| period / notes | '+' | '.join(labels)+' | new VST2 / cheaper peer | new VST3 / cheaper peer |')
print('|'+'---|'*(len(labels)+3))
for buf in (16,256):
    for v in (0,8):
        med={l:st.median(rows[(buf,v,l)]) if rows[(buf,v,l)] else float('nan') for l in labels}
        peer=min(med[q] for q in peers)
        print(f'| {buf} / {"idle" if v==0 else "8 notes"} | '+' | '.join(f'{med[l]:.1f} ({len(rows[(buf,v,l)])})' for l in labels)+f' | {med["new_VST2"]/peer:.2f} | {med["new_VST3"]/peer:.2f} |')
print('load average (1 min) over the runs: min %.2f median %.2f max %.2f'%(min(loads),st.median(loads),max(loads)))
print()
print('per repetition, ÷ the cheaper peer of the same repetition: median (min–max, repetitions)')
print('| period / notes | '+' | '.join(ours)+' |')
print('|'+'---|'*(len(ours)+1))
for buf in (16,256):
    for v in (0,8):
        cells=[]
        for l in ours:
            ratios=[]
            for (b,n,rep),entries in byRep.items():
                known=[entries[q] for q in peers if q in entries]
                if b==buf and n==v and l in entries and known:
                    ratios.append(entries[l]/min(known))
            cells.append(f'{st.median(ratios):.2f} ({min(ratios):.2f}–{max(ratios):.2f}, {len(ratios)})' if ratios else '–')
        print(f'| {buf} / {"idle" if v==0 else "8 notes"} | '+' | '.join(cells)+' |')
