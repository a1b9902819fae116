#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

// A list of values kept in chunks that never change once made, so that copies share them: a copy
// costs a pointer per chunk, and a list patched from another (a few values gone, a few put in)
// makes anew only the chunks the patch reaches and shares the rest. What a chunk holds is freed by
// whoever lets go of the chunk last.
//
// A chunk is a std::vector<T> unless another Chunk is given: one that keeps its values its own way
// (texts side by side in one block), with size(), empty(), reserve(n), push_back(T) and
// operator[](i) giving what a T is made from.
template <class T, class Chunk = std::vector<T>>
class ChunkedList {
public:
    // The values of a chunk made whole; a patched chunk is split once it holds twice as many, and
    // one left with less than a quarter of them is joined to the chunk after it.
    static constexpr std::size_t chunkSize = 512;

    // A value put in by patched(): before the value at that place of the list patched (at the end
    // for its size).
    struct Insert {
        std::size_t before;
        T value;
    };

    // Makes a list value by value, a chunk at a time.
    class Builder;

    ChunkedList() = default;
    ChunkedList(std::initializer_list<T> values) : ChunkedList(std::vector<T>(values)) {}
    // The values, in their order.
    explicit ChunkedList(std::vector<T> values)
    {
        Builder builder;
        for (T& value : values)
            builder.add(std::move(value));
        *this = builder.take();
    }

    std::size_t size() const { return ends_.empty() ? 0 : ends_.back(); }
    bool empty() const { return ends_.empty(); }
    decltype(auto) operator[](std::size_t place) const
    {
        const std::size_t chunk = chunkOf(place);
        return (*chunks_[chunk])[place - startOf(chunk)];
    }
    const T& front() const { return chunks_.front()->front(); }
    const T& back() const { return chunks_.back()->back(); }

    // The values in order, a chunk at a time; stays valid as long as the list it came from.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        reference operator*() const { return (*list_->chunks_[chunk_])[offset_]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++()
        {
            if (++offset_ == list_->chunks_[chunk_]->size()) {
                ++chunk_;
                offset_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const const_iterator& other) const { return chunk_ == other.chunk_ && offset_ == other.offset_; }

    private:
        friend class ChunkedList;
        const_iterator(const ChunkedList* list, std::size_t chunk, std::size_t offset)
            : list_(list), chunk_(chunk), offset_(offset)
        {
        }
        const ChunkedList* list_ = nullptr;
        std::size_t chunk_ = 0;
        std::size_t offset_ = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0, 0); }
    const_iterator end() const { return const_iterator(this, chunks_.size(), 0); }

    // Reads the values at places given in ascending order, each step from where the last one
    // stood: a pass over many places costs what a pass over the list does.
    class Cursor {
    public:
        explicit Cursor(const ChunkedList& list) : list_(&list) {}
        decltype(auto) at(std::size_t place)
        {
            while (place >= list_->ends_[chunk_])
                ++chunk_;
            return (*list_->chunks_[chunk_])[place - list_->startOf(chunk_)];
        }

    private:
        const ChunkedList* list_;
        std::size_t chunk_ = 0;
    };

    // The first place whose value does not come before the key, as std::lower_bound does over a
    // list in the order of less (less(value, key)).
    template <class Key, class Less>
    std::size_t lowerBound(const Key& key, Less less) const
    {
        const auto chunk = std::partition_point(chunks_.begin(), chunks_.end(),
                                                [&](const auto& values) { return less(values->back(), key); });
        if (chunk == chunks_.end())
            return size();
        const auto in = std::lower_bound((*chunk)->begin(), (*chunk)->end(), key, less);
        return startOf(std::size_t(chunk - chunks_.begin())) + std::size_t(in - (*chunk)->begin());
    }

    // The values of this list and then of other, every chunk shared.
    ChunkedList joined(const ChunkedList& other) const
    {
        ChunkedList both = *this;
        for (const auto& chunk : other.chunks_)
            both.addChunk(chunk);
        return both;
    }

    // This list less the values at removed (places ascending, each once), with the inserted
    // values put in (ascending by before; those of one place in the order given). Chunks that
    // lose no value and take none are shared with this list.
    ChunkedList patched(const std::vector<std::size_t>& removed, std::vector<Insert> inserted) const
    {
        ChunkedList made;
        made.chunks_.reserve(chunks_.size() + inserted.size() / chunkSize + 1);
        made.ends_.reserve(chunks_.size() + inserted.size() / chunkSize + 1);
        auto gone = removed.begin();
        auto next = inserted.begin();
        // The values of the chunks being made again, until they are handed on.
        std::vector<T> pending;
        const auto handOn = [&made, &pending](bool whole) {
            // A chunk too small to stand alone waits for the next chunk's values.
            if (pending.empty() || (!whole && pending.size() < chunkSize / 4))
                return;
            const std::size_t pieces = (pending.size() + 2 * chunkSize - 1) / (2 * chunkSize);
            const std::size_t each = (pending.size() + pieces - 1) / pieces;
            for (std::size_t start = 0; start < pending.size(); start += each) {
                const std::size_t end = std::min(pending.size(), start + each);
                Chunk chunk;
                chunk.reserve(end - start);
                for (std::size_t i = start; i < end; ++i)
                    chunk.push_back(std::move(pending[i]));
                made.addChunk(std::move(chunk));
            }
            pending.clear();
        };
        for (std::size_t chunk = 0; chunk < chunks_.size(); ++chunk) {
            const std::size_t start = startOf(chunk);
            const std::size_t end = ends_[chunk];
            const bool last = chunk + 1 == chunks_.size();
            const bool loses = gone != removed.end() && *gone < end;
            const bool takes = next != inserted.end() && (next->before < end || last);
            if (!loses && !takes && pending.empty()) {
                made.addChunk(chunks_[chunk]);
                continue;
            }
            const Chunk& values = *chunks_[chunk];
            for (std::size_t place = start; place < end; ++place) {
                for (; next != inserted.end() && next->before == place; ++next)
                    pending.push_back(std::move(next->value));
                if (gone != removed.end() && *gone == place)
                    ++gone;
                else
                    pending.push_back(T(values[place - start]));
            }
            if (last)
                for (; next != inserted.end(); ++next)
                    pending.push_back(std::move(next->value));
            handOn(last);
        }
        for (; next != inserted.end(); ++next)
            pending.push_back(std::move(next->value));
        handOn(true);
        return made;
    }

private:
    std::size_t startOf(std::size_t chunk) const { return chunk == 0 ? 0 : ends_[chunk - 1]; }
    std::size_t chunkOf(std::size_t place) const
    {
        return std::size_t(std::upper_bound(ends_.begin(), ends_.end(), place) - ends_.begin());
    }
    void addChunk(std::shared_ptr<const Chunk> chunk)
    {
        if (chunk->empty())
            return;
        ends_.push_back(size() + chunk->size());
        chunks_.push_back(std::move(chunk));
    }
    void addChunk(Chunk&& values)
    {
        if (!values.empty())
            addChunk(std::make_shared<const Chunk>(std::move(values)));
    }

    std::vector<std::shared_ptr<const Chunk>> chunks_;
    // The place after each chunk's last value.
    std::vector<std::size_t> ends_;
};

template <class T, class Chunk>
class ChunkedList<T, Chunk>::Builder {
public:
    template <class V>
    void add(V&& value)
    {
        if (building_.empty())
            building_.reserve(chunkSize);
        building_.push_back(std::forward<V>(value));
        if (building_.size() == chunkSize)
            made_.addChunk(std::exchange(building_, Chunk()));
    }
    ChunkedList take()
    {
        made_.addChunk(std::exchange(building_, Chunk()));
        return std::exchange(made_, ChunkedList());
    }

private:
    ChunkedList made_;
    Chunk building_;
};
